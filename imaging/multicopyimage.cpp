/*
 * Runs one copy object per region of interest over each frame of a bundle and packs the outputs
 * one after the other. The views must be created first, then given their source, target and table
 * parameters, and only then can frames be copied. The object owns its views and deletes them. The
 * free function at the end prepares the parameters when the source interleaves two image halves.
 */
#include "multicopyimage.h"

#include <new>

#include "copyimage_orientaion.h"
#include "imagingerr.h"

multicopyimage::multicopyimage() = default;

multicopyimage::~multicopyimage()
{
	for (int i = 0; i < m_count; i++)
		delete m_views[i];
	delete[] m_views;
}

copyimage *multicopyimage::new_view()
{
	return new (std::nothrow) copyimage_orientaion();
}

// Works once per object: a second call answers unreach. If a view cannot be built, the earlier
// ones are deleted and m_views is cleared, so the object is empty again and the call may be
// repeated.
int multicopyimage::create_views(int n, BUNDLEINFO *bundle)
{
	if (m_views)
		return imgerr::unreach;
	if (n <= 0)
		return imgerr::invalidparam;
	m_views = new (std::nothrow) copyimage *[n]();
	if (!m_views)
		return imgerr::nomemory;
	for (int i = 0; i < n; i++) {
		m_views[i] = new_view();
		if (m_views[i])
			m_views[i]->set_copybands(m_bands);
		if (!m_views[i]) {
			for (int j = 0; j < i; j++)
				delete m_views[j];
			delete[] m_views;
			m_views = nullptr;
			return imgerr::nomemory;
		}
	}
	// Set only when every view exists, so loops over m_count never meet a null view.
	m_count = n;
	if (bundle) {
		m_frames = bundle->frames;
		m_framestep = bundle->framestep;
	}
	return imgerr::success;
}

int multicopyimage::initialize(int n, BUNDLEINFO *bundle)
{
	return create_views(n, bundle);
}

int multicopyimage::setup_roiparam(int i, COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst)
{
	if (i < 0 || i >= m_count)
		return imgerr::invalidparam;
	return m_views[i]->initialize(type, src, dst, nullptr);
}

// Both arrays must hold m_count entries. Stops at the first failure, leaving the earlier views set
// up.
int multicopyimage::setup_roiparam(COPY_STREAMTYPE type, IMAGEPARAM *src, IMAGEPARAM *dst)
{
	if (m_count < 1 || !src || !dst)
		return imgerr::invalidparam;
	int r = imgerr::invalidparam;
	for (int i = 0; i < m_count; i++) {
		r = m_views[i]->initialize(type, src[i], dst[i], nullptr);
		if (r < 0)
			return r;
	}
	return r;
}

int multicopyimage::setup_lutparam(int i, COPYLUTPARAM param)
{
	if (i < 0 || i >= m_count)
		return imgerr::invalidparam;
	return m_views[i]->set_lutparam(param);
}

int multicopyimage::setup_lutparam(COPYLUTPARAM *params)
{
	if (m_count < 1 || !params)
		return imgerr::invalidparam;
	int r = imgerr::invalidparam;
	for (int i = 0; i < m_count; i++) {
		r = m_views[i]->set_lutparam(params[i]);
		if (r < 0)
			return r;
	}
	return r;
}

int multicopyimage::copy_frame(void *dst, const char *src, void *)
{
	int r = imgerr::invalidparam;
	char *d = static_cast<char *>(dst);
	for (int32_t f = 0; f < m_frames; f++) {
		for (int i = 0; i < m_count; i++) {
			r = m_views[i]->copy_frame(d, src, nullptr);
			if (r < 0)
				break;
			// With views of 100 and 50 bytes, two frames land at offsets 0, 100, 150 and 250.
			d += m_views[i]->get_dstframebytes();
		}
		src += m_framestep;
	}
	return r;
}

int multicopyimage::set_procdata(COPYIMG_PROCHDR *)
{
	return imgerr::notimplement;
}

void multicopyimage::set_copyfooterbytes(int)
{
}

void multicopyimage::set_copybands(copybands *bands)
{
	copyimagebase::set_copybands(bands);
	// Reaches the views that already exist; create_views hands m_bands to those made later.
	for (int i = 0; i < m_count; i++)
		m_views[i]->set_copybands(bands);
}

int multicopyimage_setup_views(multicopyimage *m, COPY_STREAMTYPE type, int n, IMAGEPARAM *src,
			       IMAGEPARAM *dst)
{
	if ((uint32_t)type < 0x10000000u)
		return m->setup_roiparam(type, src, dst);
	const uint32_t cls = (uint32_t)type >> 28;
	for (int i = 0; i < n; i++) {
		// Works on copies, so the caller's parameters stay unchanged.
		IMAGEPARAM s = src[i], t = dst[i];
		const int32_t h = s.height / 2;
		int32_t code;
		if (t.top < h) {
			code = cls == 0x3 || cls == 0x9 ? 0x02000000 : 0;
		} else {
			// Moves a lower-half view to the right half of the folded source: at width 640 and
			// height 1000, top 600 and left 10 become top 100 and left 650 in a 1280 by 500 image.
			t.top -= h;
			t.left += s.width;
			code = cls == 0x2 || cls == 0x9 ? 0x02000000 : 0;
		}
		/* The two halves of the frame lie side by side in each pair of
		 * source rows. */
		s.height = h;
		s.width *= 2;
		int r = m->setup_roiparam(i, code, s, t);
		if (r < 0)
			return r;
	}
	return imgerr::success;
}
