/*
 * Answers a recording session's questions from a set of knobs, falling back to the end-to-end view
 * where a knob asks for the view's own answer. The knobs are plain members read without a lock, so
 * they are set before buffers and sessions use them. Separately, a one-shot meeting lets a session
 * start wait inside is_onecamera_multiview_mode until on_prepare_captureex reports a capture
 * start. Its flags share one mutex and one condition variable.
 */
#include "e2erecview.h"

#include <string.h>

#include <chrono>

#include "properties.h"
#include "property.h"
#include "propertylock.h"

namespace {

/* The properties a session records when the test asks for them. */
const int32_t recprops[] = { ZELO_IDPROP_READOUTDIRECTION, ZELO_IDPROP_EXPOSURETIME, 0 };

/* Far beyond any step of the meeting on a loaded machine: only a safety net. */
const std::chrono::seconds MEETING_BOUND(60);

} // namespace

e2erecview::e2erecview() : m_knobs(e2e_recknobs_default())
{
	memset(m_kernel, 0, sizeof m_kernel);
}

int e2erecview::initialize(grabbase3 *grabber, grabbase3 *second)
{
	const int r = e2eview::initialize(grabber, second);
	if (r <= 0)
		return r;
	// Exposed on each camera of this kind, but named in the recorded properties only once
	// set_knobs is given readoutdirection.
	zelo_property *p = work_property(ZELO_IDPROP_READOUTDIRECTION);
	if (p != nullptr) {
		p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE);
		p->support_range(1, 2, 1);
		p->set_value(1, 0, 1);
	}
	return 1;
}

void e2erecview::set_knobs(const E2ERECKNOBS &knobs)
{
	m_knobs = knobs;
	// get_highcontrast_param hands out a pointer to non-const doubles, so it gets this copy, which
	// lives as long as the view, rather than the knobs themselves.
	memcpy(m_kernel, knobs.hckernel, sizeof m_kernel);
	m_recproplist = knobs.readoutdirection ? recprops : nullptr;
	zelo_property *views = work_property(ZELO_IDPROP_NUMBEROFVIEW);
	if (views != nullptr && knobs.views > 1) {
		views->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE);
		views->support_range(1, knobs.views, 1);
		views->set_value(knobs.views, 0, 1);
	}
}

int e2erecview::get_imageprocess_type(int &type, int flag)
{
	if (m_knobs.processtype != 0) {
		type = m_knobs.processtype;
		return 1;
	}
	return e2eview::get_imageprocess_type(type, flag);
}

int e2erecview::getvalue_pixeltype(int &type, int newapi)
{
	if (m_knobs.pixeltype != 0) {
		type = m_knobs.pixeltype;
		return 1;
	}
	return e2eview::getvalue_pixeltype(type, newapi);
}

int e2erecview::is_necessary_bidirection_imageprocess()
{
	return m_knobs.bidirection;
}

// A knob of 64 gives offset 64 and answer 1; a knob of -1 stores -1 in offset and answers 0,
// meaning the part is absent. Parts outside 0 to 3 are left to the base view, which also keeps the
// array index in range.
int e2erecview::get_zeloframefooter_offset(int part, int &offset)
{
	if (part < 0 || part > 3 || m_knobs.footeroffsets[part] == -2)
		return e2eview::get_zeloframefooter_offset(part, offset);
	offset = m_knobs.footeroffsets[part];
	return offset >= 0 ? 1 : 0;
}

int e2erecview::get_imageattribute_availableflag()
{
	return m_knobs.attributeflags;
}

int e2erecview::getvalue_capability_support_bufproctype()
{
	return m_knobs.hcsupport ? 0x10 : 0;
}

int e2erecview::getvalue_capability_enable_bufproctype()
{
	return m_knobs.hcenable ? 0x10 : 0;
}

int e2erecview::get_highcontrast_param(int &size, double *&weights, int &level, int &factor)
{
	if (!m_knobs.hcenable)
		return 0;
	size = m_knobs.hckernelsize;
	// Only a 3 by 3 kernel has weights here (nine doubles); for another size the caller gets that
	// size with a null pointer.
	weights = size == 3 ? m_kernel : nullptr;
	level = m_knobs.hcparam1;
	factor = m_knobs.hcparam2;
	return 1;
}

int e2erecview::is_prepared_replace_marker()
{
	return m_knobs.replacemarker == -2 ? e2eview::is_prepared_replace_marker() : m_knobs.replacemarker;
}

int e2erecview::get_firstwrite_bufferoffset()
{
	return m_knobs.firstwrite;
}

// Views are numbered from 1. For a 64 by 8 frame with 128 bytes a row, view 2 gets left 0, top 4,
// width 64, height 4, 128 bytes a row and 512 bytes in all. Other view numbers go to the base
// view.
int e2erecview::get_viewgeometry(int view, int32_t geometry[6])
{
	if (m_knobs.views < 2 || view < 1 || view > 2)
		return e2eview::get_viewgeometry(view, geometry);
	// Two views, the frame's upper and lower halves.
	const VIEW_DIMENSION &d = m_dimension;
	const int rows = d.user_height / 2;
	geometry[0] = 0;
	geometry[1] = (view - 1) * rows;
	geometry[2] = d.user_width;
	geometry[3] = rows;
	geometry[4] = d.user_rowbytes;
	geometry[5] = d.user_rowbytes * rows;
	return 1;
}

int e2erecview::get_camerastamps(long long frame, int bufferindex, VIEWGRAB_CAMERASTAMPS &out)
{
	if (!m_knobs.attributes)
		return e2eview::get_camerastamps(frame, bufferindex, out);
	// Every second frame read out the other way round.
	out.attribute = (int32_t)(frame % 2);
	out.fields = VIEWGRAB_STAMP_ATTRIBUTE;
	return 1;
}

// Clears the results of an earlier meeting along with arming the new one, so it must be called
// before either start is made.
void e2erecview::arm_meeting()
{
	std::lock_guard<std::mutex> lock(m_meetlock);
	m_meetsession = m_meetcapture = true;
	m_sessionheld = m_capturein = m_meetmissed = false;
}

bool e2erecview::wait_session_held()
{
	std::unique_lock<std::mutex> lock(m_meetlock);
	// The predicate is checked before sleeping, so a session start held before this call is not
	// missed.
	return m_meetcond.wait_for(lock, MEETING_BOUND, [this] { return m_sessionheld; });
}

bool e2erecview::meeting_missed()
{
	std::lock_guard<std::mutex> lock(m_meetlock);
	return m_meetmissed;
}

int e2erecview::is_onecamera_multiview_mode()
{
	std::unique_lock<std::mutex> lock(m_meetlock);
	if (m_meetsession) {
		// Disarmed on first use: the view can be asked this question again, and later calls must
		// pass straight through.
		m_meetsession = false;
		m_sessionheld = true;
		m_meetcond.notify_all();
		// With the property lock held here the capture start cannot come
		// in before this start ends; without it, it can, and does.
		if (!property_lock().held_here())
			m_meetmissed = !m_meetcond.wait_for(lock, MEETING_BOUND, [this] { return m_capturein; });
	}
	// Released before the base call so that the view's own code does not run under the meeting's
	// lock.
	lock.unlock();
	return e2eview::is_onecamera_multiview_mode();
}

// Reports the capture start and goes on without waiting; only the session start is ever held.
int e2erecview::on_prepare_captureex(int &frames)
{
	{
		std::lock_guard<std::mutex> lock(m_meetlock);
		if (m_meetcapture) {
			m_meetcapture = false;
			m_capturein = true;
			m_meetcond.notify_all();
		}
	}
	return e2eview::on_prepare_captureex(frames);
}
