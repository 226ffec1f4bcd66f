/*
 * Device object: frame buffers and capture. Frames live in the module's
 * frame set, in the view's own buffer, or in the application (attached);
 * the buffer state tells frame access and the view's events which.
 */
#include "zeloview.h"

#include <limits.h>
#include <string.h>

#include <memory>
#include <new>

#include "bitmapbuffer.h"
#include "deverr.h"
#include "framebuffer.h"
#include "qThreadInternalEmulation.h"
#include "viewbase.h"
#include "zeloview_scratch.h"
#include "zelowait.h"

namespace {

enum {
	PROP_FRAMEBUNDLE_MODE = 0x00421010,
	PROP_FRAMEBUNDLE_NUMBER = 0x00421020,
	PROP_IMAGE_WIDTH = 0x00420210,
	PROP_IMAGE_HEIGHT = 0x00420220,
	PROP_IMAGE_FRAMEBYTES = 0x00420240,
	PROP_TARGET_PER_ATTACHBUFFER = 0x004201E0,
};

enum {
	STATUS_BUSY = 1,
	STATUS_READY = 2,
	STATUS_UNSTABLE = 4,
};

} // namespace

void zeloview::start_emulation()
{
	m_emulation->create();
	m_emulation->set_priority(1);
}

void zeloview::stop_emulation(int mode)
{
	m_emulation->destroy(mode);
}

void zeloview::apiblock_enter()
{
	std::lock_guard<std::mutex> lock(m_apiblockmutex);
	/* A start or stop that hangs must not block every later one for good. */
	m_apiblock.wait(3000);
	m_apiblock.reset();
}

void zeloview::apiblock_leave()
{
	m_apiblock.set();
}

int zeloview::read_status_direct(int32_t &status)
{
	int s = 0;
	int r = m_view->getvalue_status(s, 0);
	if (r >= 0)
		status = s;
	return r;
}

int zeloview::precapture(int mode)
{
	/* The view prepares its capture: not while another thread makes buffers. */
	capturehold hold(*this);
	int32_t status = 0;
	int r = read_status_direct(status);
	if (r < 0)
		return r;
	if (status == STATUS_BUSY || status == STATUS_READY)
		return deverr::NOTSTABLE;
	modelhold model(*this);
	r = m_view->preparecapture(mode, -1);
	if (r < 0)
		return r;
	m_captureprepared = 1;
	m_preparedmode = mode;
	return 1;
}

int zeloview::harmonise_related()
{
	if (m_related == nullptr)
		return 1;
	int32_t status = 0;
	if (!m_view->are_properties_consistent()) {
		int r = m_related->getvalue_status(status, 0);
		if (r < 0)
			return r;
		r = m_view->make_properties_consistent();
		if (r < 0)
			return r;
	}
	int r = m_related->set_harmonious_parameters(m_view->get_harmonious_parameters(), status);
	return r < 0 ? r : 1;
}

int zeloview::bundle_count()
{
	double mode = 0, number = 0;
	if (get_propertyvalue(1, PROP_FRAMEBUNDLE_MODE, mode, 0) >= 0 && mode == 2.0 &&
	    get_propertyvalue(1, PROP_FRAMEBUNDLE_NUMBER, number, 0) >= 0 && number >= 1)
		return (int)number;
	return 1;
}

int zeloview::allocframe(int frames)
{
	if (frames < 1)
		return deverr::INVALIDPARAM;
	if (m_view->is_grabber_excluded())
		return deverr::EXCLUDED;
	int32_t status = 0;
	int r = getvalue_status(status, 0);
	if (r < 0)
		return r;
	if (status == STATUS_BUSY)
		return deverr::BUSY;
	if (status == STATUS_READY)
		return deverr::NOTSTABLE;

	capturehold hold(*this);
	r = buffer_change_refused(true);
	if (r < 0)
		return r;
	if (is_oldinterface() && !m_captureprepared)
		return deverr::NOTSTABLE;
	/* No frame report comes into the buffers while they are made. */
	framepathhold quiet(*this);
	{
		/* The frames are made to the geometry and modes the properties give. */
		modelhold model(*this);
		r = harmonise_related();
		if (r < 0)
			return r;
		int bundle = bundle_count();
		m_framecount = frames;
		m_view->set_zeloframecount(frames);
		m_view->set_framestampcount(frames, bundle);
		r = prepare_allocbuffer();
		if (r < 0) {
			m_framecount = 0;
			m_view->set_zeloframecount(0);
			m_view->set_framestampcount(0, 1);
			return r;
		}
		m_view->set_zeloframefooter_param();
	}
	if (m_view->get_internalemulation_mode() != 0 && !m_view->is_support_internalemulation_selftrigger())
		start_emulation();
	return 1;
}

void zeloview::cleanup_allocbuffer()
{
	m_bitmap->free();
	m_frameset->free();
	m_scratch->free();
	m_dataset->free();
	m_allocatedframes = 0;
	m_dataframecount = 0;
}

int zeloview::prepare_allocbuffer()
{
	if (m_view->is_grabber_excluded())
		return deverr::EXCLUDED;
	int32_t status = 0;
	int r = getvalue_status(status, 0);
	if (r < 0)
		return r;
	if (status == STATUS_BUSY)
		return deverr::BUSY;
	if (status == STATUS_UNSTABLE && is_oldinterface() && !m_captureprepared)
		return deverr::NOTSTABLE;

	int mode = m_captureprepared ? m_preparedmode : m_buffermode.load();
	int n = m_framecount;
	r = m_view->preparecapture(mode, n);
	if (r < 0)
		return r;
	m_view->m_captureoption &= ~0x02;

	if (m_view->is_support_primaryallocframe()) {
		r = m_view->attachbuffer(nullptr, n, 0);
		if (r < 0)
			return r;
		m_bufferstate = BUFSTATE_PRIMARY;
	} else {
		int w = 0, h = 0, bytes = 0;
		get_propertyvalue_long(PROP_IMAGE_WIDTH, w, 0);
		get_propertyvalue_long(PROP_IMAGE_HEIGHT, h, 0);
		int rbytes = m_view->getvalue_localbuffer_byteperframe(bytes, 1);
		int extra = m_view->getcount_extraframe();
		m_view->get_maxblocksize();

		bool direct = m_view->is_necessary_alloc_direct(0) != 0;
		if (direct) {
			/* The frames captured into come on top of the application's
			 * count; a sum past what a count holds is no set to give. */
			long long frames = n;
			if (mode != 0 && m_view->is_enable_hrec()) {
				/* A recording needs room to fall behind the camera. */
				long long m = m_view->get_interalloc_mincount_on_recording();
				if (m <= 0)
					m = 100;
				frames = frames < m - 30 ? m : frames + 30;
			} else if (mode != 0) {
				long long m = m_view->get_interalloc_mincount_on_normal();
				long long x = m_view->get_interalloc_extracount_on_sequence();
				if (m <= 0)
					m = 8;
				if (x <= 0)
					x = 1;
				frames = frames < m - x ? m : frames + x;
			} else {
				long long x = m_view->get_interalloc_extracount_on_snap();
				frames += x <= 0 ? 5 : x;
			}
			if (frames > INT_MAX) {
				cleanup_allocbuffer();
				return deverr::NOMEMORY;
			}
			n = (int)frames;
		}

		int multi = 0, side = 0;
		if (m_view->is_use_multilock_transfertarget()) {
			viewbase *child0 = m_view->get_childview(0);
			viewbase *child1 = m_view->get_childview(1);
			int s = 0;
			if (child0 != nullptr && child0->get_multilock_optionsize(s) >= 0)
				side += s;
			if (child1 != nullptr && child1->get_multilock_optionsize(s) >= 0)
				side += s;
			multi = child1 != nullptr ? 1 : 0;
		}
		m_frameset->set_transfer_mode(multi, side);

		if (rbytes < 0) {
			cleanup_allocbuffer();
			return rbytes;
		}
		/* The frame set refuses, before it allocates anything, a set the
		 * system cannot give. */
		if (bytes <= 0 || extra < 0 || extra > INT_MAX - 2 || !m_frameset->alloc(bytes, n, extra + 2, 1, 0)) {
			cleanup_allocbuffer();
			return deverr::NOMEMORY;
		}
		m_allocatedframes = n;
		int framebytes = 0;
		int rf = get_propertyvalue_long(PROP_IMAGE_FRAMEBYTES, framebytes, 0);
		/* Copies may be as large as the module's frames. */
		m_scratch->alloc((size_t)(framebytes > bytes ? framebytes : bytes));
		if (m_view->is_use_multilock_transfertarget()) {
			viewbase *child0 = m_view->get_childview(0);
			viewbase *child1 = m_view->get_childview(1);
			m_frameset->register_sender(child0 != nullptr ? (void *)child0 : (void *)m_view);
			if (child1 != nullptr)
				m_frameset->register_sender(child1);
		}
		int bitstype = 0;
		m_view->getvalue_bitstype(bitstype);
		int bits = (bitstype == 2 || bitstype == 4 || bitstype == 8) ? 24 : 8;
		int height = h;
		if (m_view->is_framebundlemode_on())
			height *= bundle_count();
		if (!m_bitmap->alloc(w, height, bits)) {
			cleanup_allocbuffer();
			return deverr::NOMEMORY;
		}
		if (rf < 0) {
			cleanup_allocbuffer();
			return rf;
		}

		void **frames = nullptr;
		int count = 0;
		if (direct) {
			if (m_view->is_necessary_replace_marker(0))
				m_view->prepare_replace_marker(m_frameset);
			m_frameset->get_framearray(frames, count);
			r = m_view->attachbuffer(frames, n, 0);
			m_bufferstate = m_view->is_nocopy_on_alloc_direct() ? BUFSTATE_ALLOC_DIRECT : BUFSTATE_ALLOC_DIRECT_COPY;
		} else if (!m_view->is_support_localprimarybuffer() || m_temporarybuffer) {
			if (m_view->is_necessary_replace_marker(0))
				m_view->prepare_replace_marker(m_frameset);
			r = m_view->attachbuffer(nullptr, 0, 0);
			m_bufferstate = BUFSTATE_ALLOC_COPY;
		} else {
			m_frameset->get_framearray(frames, count);
			r = m_view->attachbuffer(frames, count, 0);
			m_bufferstate = BUFSTATE_ALLOC_LOCALPRIMARY;
		}
		if (r < 0) {
			m_bufferstate = BUFSTATE_NONE;
			cleanup_allocbuffer();
			return r;
		}
	}

	if (m_view->is_support_auxdata()) {
		int bytes = 0, count = 0;
		r = m_view->getvalue_localbuffer_auxdata(bytes, count);
		if (r < 0) {
			m_view->releasebuffer();
			m_bufferstate = BUFSTATE_NONE;
			cleanup_allocbuffer();
			return r;
		}
		m_dataframecount = count;
		if (!m_dataset->alloc(bytes, count, 2, 1, 0)) {
			m_view->releasebuffer();
			m_bufferstate = BUFSTATE_NONE;
			cleanup_allocbuffer();
			return deverr::NOMEMORY;
		}
	}
	if (!m_frameset->is_empty())
		m_view->m_frameset = m_frameset;
	return 1;
}

int zeloview::attachbuffer(void **frames, int bytes, int kind)
{
	/* The byte count must describe whole frame pointers. */
	if (frames == nullptr || bytes <= 7 || bytes % 8 != 0)
		return deverr::INVALIDPARAM;
	int count = bytes / 8;
	switch (kind) {
	/* Stamp targets: an array of count pointers to one stamp each, or (the
	 * primary kinds) one pointer to an array of count stamps. */
	case 1:
		return m_view->attach_timestamp(reinterpret_cast<ZELO_TIMESTAMP **>(frames), count);
	case 2:
		return m_view->attach_framestamp(reinterpret_cast<int32_t **>(frames), count);
	case 3:
		return m_view->attach_primary_timestamp(static_cast<ZELO_TIMESTAMP *>(frames[0]), count);
	case 4:
		return m_view->attach_primary_framestamp(static_cast<int32_t *>(frames[0]), count);
	default:
		break;
	}
	if (kind != 0)
		return deverr::INVALIDPARAM;
	/* Frames would be written through every pointer of the array. */
	for (int i = 0; i < count; i++)
		if (frames[i] == nullptr)
			return deverr::INVALIDPARAM;
	if (m_view->is_grabber_excluded())
		return deverr::EXCLUDED;
	{
		/* The compression and extraction modes are property values. */
		modelhold model(*this);
		if (m_view->is_cameraoutput_qvtformat())
			return deverr::NOTSUPPORT;
	}
	int32_t status = 0;
	int r = getvalue_status(status, 0);
	if (r < 0)
		return r;
	if (status == STATUS_BUSY)
		return deverr::BUSY;
	if (status == STATUS_READY)
		return deverr::NOTSTABLE;

	capturehold hold(*this);
	r = buffer_change_refused(true);
	if (r < 0)
		return r;
	if (is_oldinterface() && !m_captureprepared)
		return deverr::NOTSTABLE;
	{
		modelhold model(*this);
		r = harmonise_related();
		if (r < 0)
			return r;
		r = m_view->preparecapture(m_preparedmode, count);
		if (r < 0)
			return r;
	}

	/* No frame report comes into the buffers while they are attached. */
	framepathhold quiet(*this);
	std::lock_guard<std::mutex> attach(*m_attachmutex);
	/* After the attach mutex: the property lock comes last. */
	std::unique_ptr<modelhold> model(new modelhold(*this));
	void **copy = new (std::nothrow) void *[count];
	if (copy == nullptr)
		return deverr::NOMEMORY;
	memcpy(copy, frames, sizeof(void *) * (size_t)count);
	delete[] m_attachedframes;
	m_attachedframes = copy;
	m_view->m_captureoption |= 0x02;

	int bundle = bundle_count();
	int stampframes = count;
	double pertarget = 0;
	if (get_propertyvalue(1, PROP_TARGET_PER_ATTACHBUFFER, pertarget, 0) >= 0 && pertarget > 1.0)
		stampframes = count / (int)pertarget;
	m_view->set_framestampcount(stampframes, bundle);

	/* Frame state first: the view may report frames as soon as it has them. */
	m_framecount = count;
	if (m_view->is_support_primaryattachbuffer() || m_view->is_support_localprimarybuffer()) {
		m_bufferstate = BUFSTATE_ATTACHED_PRIMARY;
		r = m_view->attachbuffer(copy, count, 0);
	} else {
		m_bufferstate = BUFSTATE_ATTACHED_COPY;
		r = m_view->attachbuffer(nullptr, 0, 0);
		if (r >= 0 && m_view->is_necessary_attach_to_framebuffer()) {
			m_frameset->attach(copy, count);
			if (!m_frameset->is_empty())
				m_view->m_frameset = m_frameset;
		}
	}
	if (r < 0) {
		m_frameset->free();
		m_bitmap->free();
		m_dataset->free();
		m_bufferstate = BUFSTATE_NONE;
		m_framecount = 0;
		delete[] m_attachedframes;
		m_attachedframes = nullptr;
		m_view->set_framestampcount(0, 1);
		return r;
	}
	m_view->set_zeloframefooter_param();
	/* The view's frame count is read by its property refresh, as in an
	 * allocation. */
	m_view->set_zeloframecount(stampframes);
	model.reset();
	start_emulation();
	m_framecount = stampframes;
	return 1;
}

int zeloview::freeframe()
{
	return release_frames(false);
}

int zeloview::releasebuffer()
{
	return release_frames(true);
}

int zeloview::release_frames(bool attached)
{
	if (m_view->is_grabber_excluded())
		return deverr::EXCLUDED;
	if (m_capturemutex == nullptr)
		return deverr::UNREACH;
	if (m_temporarybuffer)
		restore_original_buffer();
	/* Capture, attach, frame access: the order every release takes them in.
	 * The buffers change only under the capture mutex: what is checked
	 * under it alone holds until the release ends. */
	capturehold hold(*this);
	if (m_starting || is_busy())
		return deverr::BUSY;
	if (m_bufferstate == BUFSTATE_NONE)
		return 1;
	if (attached ? !is_attached() : !is_allocated())
		return deverr::NOTSUPPORT;
	/* A frame report of the capture that ended may still be under way (a
	 * grabber's stop need not wait for the report its event thread is
	 * making): nothing it reads or writes goes before it has left. */
	framepathhold quiet(*this);
	std::lock_guard<std::mutex> attach(*m_attachmutex);
	std::lock_guard<std::mutex> access(*m_frameaccessmutex);
	{
		modelhold model(*this);
		m_view->releasebuffer();
	}
	stop_emulation();
	if (attached) {
		delete[] m_attachedframes;
		m_attachedframes = nullptr;
		m_bufferstate = BUFSTATE_NONE;
		forget_frames();
		return 1;
	}
	m_lockedframe = nullptr;
	m_lockedslot = -1;
	m_bitmap->free();
	m_scratch->free();
	m_allocatedframes = 0;
	forget_frames();
	m_bufferstate = BUFSTATE_NONE;
	return 1;
}

/* What freeing and releasing buffers share: the device's frame and data sets
 * go, and the view forgets the frames it counted. */
void zeloview::forget_frames()
{
	/* The view's frame set and counts are read by its property refresh. */
	modelhold model(*this);
	if (m_view->m_frameset == m_frameset)
		m_view->m_frameset = nullptr;
	m_frameset->free();
	m_dataset->free();
	m_dataframecount = 0;
	m_framecount = 0;
	m_view->reset_framecount();
	m_view->set_zeloframecount(0);
	m_view->set_framestampcount(0, 1);
}

int zeloview::buffer_change_refused(bool refuse_ready)
{
	/* Checked again under the capture mutex: another thread may have
	 * started capture or made buffers since the first look. */
	if (m_starting)
		return deverr::BUSY;
	int32_t status = 0;
	int r = getvalue_status(status, 0);
	if (r < 0)
		return r;
	if (status == STATUS_BUSY)
		return deverr::BUSY;
	if (refuse_ready && status == STATUS_READY)
		return deverr::NOTSTABLE;
	return 0;
}

int zeloview::buf_release(int kind)
{
	if (kind == 1 || kind == 3)
		return m_view->release_timestamp(kind == 1, kind == 3);
	if (kind == 2 || kind == 4)
		return m_view->release_framestamp(kind == 2, kind == 4);
	if (m_view->is_grabber_excluded())
		return deverr::EXCLUDED;
	if (is_busy())
		return deverr::BUSY;
	if (is_allocated())
		return freeframe();
	if (is_attached())
		return releasebuffer();
	return 1;
}

/* --- capture start --- */

int zeloview::capture()
{
	return captureex(m_preparedmode != 0 ? -1 : m_framecount.load());
}

int zeloview::captureex(int frames)
{
	if (m_view->is_necessary_reset_alloc_on_capture()) {
		int r = reset_precapture(m_buffermode);
		if (r < 0)
			return r;
	}
	return _captureex(frames);
}

int zeloview::cap_start(int sequence)
{
	if (m_view->is_necessary_reset_alloc_on_capture() || sequence != m_buffermode) {
		/* The buffers are made again for the mode: no other buffer change meanwhile. */
		capturehold hold(*this);
		int32_t status = 0;
		int r = getvalue_status(status, 0);
		if (r < 0)
			return r;
		if (status == STATUS_BUSY)
			return deverr::BUSY;
		if (status != STATUS_READY)
			return deverr::NOTREADY;
		r = reset_precapture(sequence);
		if (r < 0)
			return r;
	}
	return _captureex(sequence ? -1 : m_framecount.load());
}

int zeloview::reset_precapture(int mode)
{
	capturehold hold(*this);
	int savedstate = m_bufferstate;
	int savedcount = m_framecount;
	void **saved = nullptr;
	bool attached = is_attached();
	if (attached && m_attachedframes != nullptr) {
		saved = new (std::nothrow) void *[savedcount];
		if (saved == nullptr)
			return deverr::NOMEMORY;
		memcpy(saved, m_attachedframes, sizeof(void *) * (size_t)savedcount);
	}
	int r = buf_release(0);
	if (r >= 0)
		r = precapture(mode);
	if (r >= 0) {
		/* The buffers are made again for the new mode. */
		m_buffermode = mode;
		if (attached && saved != nullptr)
			r = attachbuffer(saved, savedcount * 8, 0);
		else if (savedstate != BUFSTATE_NONE)
			r = allocframe(savedcount);
	}
	delete[] saved;
	/* The session describes frames that were just made again. */
	if (r >= 0 && m_view->is_enable_hrec())
		r = m_view->reattach_hrec(savedstate == BUFSTATE_ALLOC_COPY || savedstate == BUFSTATE_ATTACHED_COPY);
	return r;
}

int zeloview::prepare_temporary_buffer()
{
	delete[] m_savedframes;
	m_savedframes = nullptr;
	m_savedstate = m_bufferstate;
	m_savedframecount = m_framecount;
	if (is_attached()) {
		if (m_attachedframes != nullptr) {
			m_savedframes = new (std::nothrow) void *[m_framecount];
			if (m_savedframes != nullptr)
				memcpy(m_savedframes, m_attachedframes, sizeof(void *) * (size_t)m_framecount);
		}
		releasebuffer();
	} else {
		freeframe();
	}
	{
		/* The view switches its model to the calibration's geometry
		 * (a property write and refresh); the frame release above and
		 * the allocation below take the lock themselves, around no wait
		 * for the view's threads. */
		modelhold model(*this);
		if (!m_view->prepare_temporary_buffer())
			return 0;
	}
	m_temporarybuffer = 1;
	allocframe(1);
	return 1;
}

int zeloview::restore_original_buffer()
{
	if (!m_temporarybuffer)
		return 1;
	m_temporarybuffer = 0;
	freeframe();
	{
		modelhold model(*this);
		if (!m_view->restore_original_buffer())
			return 0;
	}
	int r;
	if ((m_savedstate == BUFSTATE_ATTACHED_COPY || m_savedstate == BUFSTATE_ATTACHED_PRIMARY) &&
	    m_savedframes != nullptr)
		r = attachbuffer(m_savedframes, m_savedframecount * 8, 0);
	else
		r = allocframe(m_savedframecount);
	return r >= 0 ? 1 : 0;
}

int zeloview::_captureex(int frames)
{
	int32_t status = 0;
	int r = getvalue_status(status, 0);
	if (r < 0)
		return r;
	if (status == STATUS_BUSY)
		return deverr::BUSY;
	if (status != STATUS_READY)
		return deverr::NOTREADY;

	{
		/*
		 * Under the capture mutex the start claims the buffers: the buffer
		 * changes of other threads refuse from here until it ends. The
		 * temporary buffer is made here too, before the API block, so that
		 * the capture mutex is never waited for under the API block.
		 */
		capturehold hold(*this);
		r = getvalue_status(status, 0);
		if (r < 0)
			return r;
		if (status == STATUS_BUSY || m_starting)
			return deverr::BUSY;
		if (status != STATUS_READY)
			return deverr::NOTREADY;
		if (m_view->is_grabber_excluded())
			return deverr::EXCLUDED;
		bool tempbuf;
		{
			/* The capture mode and trigger source are property values. */
			modelhold model(*this);
			tempbuf = m_view->is_necessary_to_capture_to_tempbuf() != 0;
		}
		if (tempbuf)
			prepare_temporary_buffer();
		else if (m_temporarybuffer)
			restore_original_buffer();
		m_starting = 1;
	}
	apiblock_enter();
	struct leave {
		zeloview *self;
		~leave()
		{
			self->m_starting = 0;
			self->apiblock_leave();
		}
	} guard{ this };

	/* The start reads and sends the settings the properties hold. */
	std::unique_ptr<modelhold> model(new modelhold(*this));
	double delay = 0;
	m_view->get_delayed_frametime(delay);
	m_waithub->on_start_capture(delay);
	m_view->reset_framecount();
	m_view->reset_datacount();

	r = m_view->on_prepare_captureex(frames);
	if (r < 0)
		return r;
	m_buffermode = frames <= 0 ? 1 : 0;
	/* The frame and copy threads take the frame size, the frame bundle
	 * and the family's capture settings from here, not from the model a
	 * refresh beside the capture rewrites. */
	m_view->latch_capture_settings(1);
	r = m_view->captureex(frames);
	if (r < 0) {
		m_view->latch_capture_settings(0);
		return r;
	}
	r = m_view->on_start_capture(frames);
	model.reset();
	if (r < 0) {
		{
			/* As on the stop road: the idle step reads the trigger
			 * settings a property write may be refreshing. */
			modelhold again(*this);
			m_view->idle();
			m_view->on_stop_capture(0);
		}
		m_view->wait_idle(-1);
		m_view->latch_capture_settings(0);
		m_waithub->on_stop_capture();
		return r;
	}
	if (m_view->is_triggersource_internalemulation() && !m_view->is_support_internalemulation_selftrigger()) {
		m_view->update_estimated_buffefilled();
		m_waithub->prepare_lostframe(m_view->get_estimated_bufferfilled(), (unsigned)m_view->m_lostframe_param);
	}
	return 1;
}

int zeloview::idle()
{
	return do_idle(0);
}

int zeloview::do_idle(int internal)
{
	if (m_capturemutex == nullptr)
		return 1;
	/*
	 * Both kinds of stop take the capture mutex before the API block, so
	 * that an application stop and a stop the view asks for never wait for
	 * each other the other way round.
	 */
	if (internal != 0) {
		/* Another stop is on its way, or this thread is inside one. */
		if (!try_capturelock())
			return 1;
		int r = stop_capture(internal);
		capture_unlock();
		return r;
	}
	m_view->cancel_captureend_process();
	capturehold hold(*this);
	return stop_capture(internal);
}

int zeloview::stop_capture(int internal)
{
	struct stopping {
		std::atomic<int> &flag;
		explicit stopping(std::atomic<int> &f) : flag(f) { flag = 1; }
		~stopping() { flag = 0; }
	} mark(m_stopping);
	apiblock_enter();
	if (m_view->is_grabber_excluded()) {
		apiblock_leave();
		return deverr::EXCLUDED;
	}

	m_statusgate->reset();
	int r, s;
	{
		/* The stop reads the trigger settings and sends what the
		 * properties hold; the waits for the view's threads follow
		 * outside the lock. */
		modelhold model(*this);
		r = m_view->idle();
		s = m_view->on_stop_capture(internal);
	}
	if (s < 0 && r >= 0)
		r = s;
	m_view->wait_copyframe();
	if (internal == 0 || m_view->is_necessary_wait_idle()) {
		s = m_view->wait_idle(-1);
		if (s < 0 && r >= 0)
			r = s;
	}
	m_view->latch_capture_settings(0);
	/* The end of a capture puts settings back and refreshes the
	 * capabilities: under the property lock, after the waits. */
	if (m_view->is_necessary_to_reload_devicebuffer()) {
		m_statusgate->set();
		{
			modelhold model(*this);
			m_view->process_before_captureend();
		}
		m_statusgate->reset();
	} else {
		modelhold model(*this);
		m_view->process_before_captureend();
	}
	{
		modelhold model(*this);
		m_view->process_on_captureend();
	}
	m_waithub->on_stop_capture();
	{
		modelhold model(*this);
		m_view->release_hrec(0);
	}

	m_statusgate->set();
	apiblock_leave();
	return r;
}

int zeloview::firetrigger(int from_emulation, int param)
{
	if (m_triggermutex == nullptr || !is_busy())
		return deverr::NOTBUSY;
	/* The trigger source and mode are property values a write changes;
	 * the trigger mutex is only tried under it. */
	modelhold model(*this);
	bool emulation_internal = m_view->is_triggersource_internalemulation() != 0;
	bool emulation_external = m_view->is_triggersource_externalemulation() != 0;
	bool direct = m_view->is_direct_mode() != 0;
	bool masterpulse = m_view->is_triggersource_masterpulse_software() != 0;
	if (!(m_view->is_triggersource_software() || (from_emulation == 1 && emulation_internal) || direct ||
	      masterpulse || emulation_external))
		return deverr::NOTSUPPORT;
	if (m_view->is_capturing_calibration_with_softtrg_start())
		return deverr::BUSY;
	if (!m_triggermutex->try_lock())
		return deverr::BUSY;

	m_view->update_estimated_buffefilled();
	double t = m_view->get_estimated_bufferfilled();
	int id1 = -1, id2 = -1;
	bool preset = false;
	if (m_view->is_necessary_prepare_lostframe_timer_before_firetrigger()) {
		if (t > 0)
			t += 0.001;
		m_waithub->prepare_presetting_lostframetimer(t, (unsigned)m_view->m_lostframe_param, id1, id2);
		preset = t > 0;
	}
	int type = from_emulation ? 1 : (emulation_external ? 5 : 0);
	int r = m_view->firetrigger(type, param);
	if (r == 3) {
		r = 1;
		if (preset)
			m_waithub->cancel_presetting_lostframetimer(id1, id2);
	} else if (r <= 0) {
		if (preset)
			m_waithub->cancel_presetting_lostframetimer(id1, id2);
	} else if (!direct && !masterpulse && !preset) {
		m_waithub->prepare_lostframe(t, (unsigned)m_view->m_lostframe_param);
	}
	m_triggermutex->unlock();
	return r;
}

/* --- progress --- */

int zeloview::getvalue_transferinfo(int32_t &newest, int32_t &count)
{
	int n = m_view->get_updated_frameindex(1);
	if (n >= 0 && m_framecount > 0) {
		newest = n % m_framecount;
		count = n + 1;
	} else {
		newest = -1;
		count = 0;
	}
	return 1;
}

int zeloview::getvalue_transferinfo(ZELOCAP_TRANSFERINFO *info)
{
	if (info->iKind == 0) {
		int32_t newest = -1, count = 0;
		getvalue_transferinfo(newest, count);
		info->nNewestFrameIndex = newest;
		info->nFrameCount = count;
		return 1;
	}
	if (info->iKind == 1) {
		int n = m_view->get_updated_dataindex();
		if (n >= 0 && m_dataframecount > 0) {
			info->nNewestFrameIndex = n % m_dataframecount;
			info->nFrameCount = n + 1;
		} else {
			info->nNewestFrameIndex = -1;
			info->nFrameCount = 0;
		}
		return 1;
	}
	return deverr::INVALIDVALUE;
}

int zeloview::getvalue_framecount(int32_t &frames)
{
	if (m_temporarybuffer) {
		frames = m_savedframecount;
		return 1;
	}
	if (m_framecount == 0)
		return deverr::NOTREADY;
	frames = m_framecount;
	return 1;
}

/* --- events from the view --- */

void zeloview::on_callback_fromview(viewbase *view, int code)
{
	if (view == nullptr)
		view = m_view;
	int event = code & 0xFFFF;
	int argument = (int)((uint32_t)code >> 16);
	switch (event) {
	case 1: {
		view->set_bufferfilledindex(argument);
		int stop = 0;
		if (m_bufferstate == BUFSTATE_ATTACHED_COPY || m_bufferstate == BUFSTATE_ALLOC_COPY)
			view->append_copyframe(stop);
		else
			view->notify_frame_arrived(stop);
		if (stop && !m_view->use_delayedidle())
			do_idle(1);
		break;
	}
	case 2:
		if (m_view->on_vvalidbegin(argument) && m_view->m_framestart == 0)
			m_waithub->on_vvalidbegin();
		break;
	case 3:
	case 12:
	case 28:
	case 29:
	case 30:
		m_waithub->on_lostframe();
		m_view->on_lostframe();
		break;
	case 6:
		if (m_view->is_triggersource_software())
			m_waithub->on_canceltrigger();
		break;
	case 9:
		m_waithub->on_stopinternalemulation();
		break;
	case 10:
		m_waithub->on_captureend();
		break;
	case 11: {
		int r = m_view->on_vvalidend(argument);
		if (r == (int)0x90000001) {
			if (m_view->m_framestart)
				m_waithub->on_vvalidbegin();
			m_view->on_makeeventdelay(code, 0);
		} else if (r >= 0 && r != 2) {
			if (m_view->m_framestart)
				m_waithub->on_vvalidbegin();
			m_waithub->on_framestart();
		}
		break;
	}
	case 16:
		view->on_abortcapture();
		break;
	case 17:
		do_idle(1);
		break;
	case 18: {
		view->set_bufferfilledindex(argument);
		int stop = 0;
		view->append_copyframe(stop);
		if (stop)
			do_idle(1);
		break;
	}
	case 19:
		m_waithub->reset_lostframeparam();
		break;
	case 21:
		m_waithub->on_invalidimage();
		m_view->on_invalidimage();
		break;
	case 22:
		view->append_copydata();
		break;
	case 23:
		m_waithub->on_refreshing();
		break;
	case 24:
		m_waithub->on_refreshed();
		m_waithub->on_resumed();
		break;
	case 27:
		m_waithub->on_refreshed();
		m_waithub->on_disconnected();
		break;
	default:
		break;
	}
	if (m_view->is_automatic_firetrigger_necessary(code))
		m_emulation->firetrigger();
}

void *zeloview::get_attachedframe(int index)
{
	if (m_attachmutex == nullptr)
		return nullptr;
	std::lock_guard<std::mutex> lock(*m_attachmutex);
	int count = m_framecount;
	if (m_attachedframes == nullptr || count <= 0)
		return nullptr;
	return m_attachedframes[((index % count) + count) % count];
}

bool zeloview::recording_frame_held(int newest, int index)
{
	const int count = m_framecount;
	/* A frame not delivered yet, or one already overwritten, is none. */
	return count > 0 && index >= 0 && index <= newest && m_view->check_recording_margin(count, newest - index);
}

void *zeloview::recording_frame(int index)
{
	const int count = m_framecount;
	if (count <= 0)
		return nullptr;
	if (is_attached())
		return get_attachedframe(index);
	void *p = m_frameset->lock(((index % count) + count) % count);
	if (p != nullptr)
		m_frameset->unlock();
	return p;
}

int zeloview::get_targetbuffer(int newest, int index, void **frame)
{
	if (frame == nullptr || !recording_frame_held(newest, index))
		return 0;
	*frame = recording_frame(index);
	return *frame != nullptr ? 1 : 0;
}

int zeloview::get_targetbuffer(int newest, int index, void **frame, uint32_t &)
{
	if (!recording_frame_held(newest, index))
		return 0;
	if (frame != nullptr)
		*frame = recording_frame(index);
	return 1;
}
