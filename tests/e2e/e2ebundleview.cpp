#include "e2ebundleview.h"

#include "property.h"

namespace {

// Stamp source: the camera's microsecond counter.
const int STAMPTYPE_CAMERACOUNTER = 3;
// Camera footer with little-endian words.
const int FOOTERTYPE_LITTLEENDIAN = 1;

} // namespace

e2ebundleview::e2ebundleview(int camerafooters, int bundle) : m_bundle(bundle), m_camerafooters(camerafooters)
{
	if (m_camerafooters) {
		m_footer_in_padding = 1;
		m_footer_type = FOOTERTYPE_LITTLEENDIAN;
	}
}

int e2ebundleview::get_stamptype()
{
	return m_camerafooters ? STAMPTYPE_CAMERACOUNTER : e2eview::get_stamptype();
}

int e2ebundleview::initialize(grabbase3 *grabber, grabbase3 *second)
{
	const int r = e2eview::initialize(grabber, second);
	if (r <= 0)
		return r;
	// Bundling is on, with a fixed number of frames: the device then keeps
	// stamps and footer room for each bundle frame.
	const struct {
		int id;
		double value;
	} fixed[] = { { ZELO_IDPROP_FRAMEBUNDLEMODE, 2 }, { ZELO_IDPROP_FRAMEBUNDLENUMBER, (double)m_bundle } };
	for (const auto &f : fixed) {
		zelo_property *p = work_property(f.id);
		if (p == nullptr)
			return 0;
		p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE);
		p->support_range(f.value, f.value, 1);
		p->set_value(f.value, 0, 1);
	}
	return 1;
}

int e2ebundleview::is_framebundle_emulation()
{
	return 1;
}

int e2ebundleview::process_copied_frame(void *frame)
{
	// Only the last frame of a bundle completes the device frame; the
	// copies run in capture order on the view's copy thread.
	if (++m_copied % m_bundle != 0)
		return (int)0x90000002;
	return e2eview::process_copied_frame(frame);
}
