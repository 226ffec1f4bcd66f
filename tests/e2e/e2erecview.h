// The test camera of the recording tests: the end-to-end view whose answers
// to a recording session's questions the test sets (image process type,
// pixel type, footer parts, readout direction and the frames' image
// attributes, high contrast, replace marker, the recorded properties, one or
// two views). It can also make a session start and a capture start meet
// inside each other's locks.
#pragma once

#include <condition_variable>
#include <mutex>

#include "e2eview.h"
#include "e2erecopener.h"

class e2erecview : public e2eview
{
public:
	e2erecview();

	int initialize(grabbase3 *grabber, grabbase3 *second) override;
	void set_knobs(const E2ERECKNOBS &knobs);

	int get_imageprocess_type(int &type, int flag) override;
	int getvalue_pixeltype(int &type, int newapi) override;
	int is_necessary_bidirection_imageprocess() override;
	int get_zeloframefooter_offset(int part, int &offset) override;
	int get_imageattribute_availableflag() override;
	int getvalue_capability_support_bufproctype() override;
	int getvalue_capability_enable_bufproctype() override;
	int get_highcontrast_param(int &size, double *&weights, int &level, int &factor) override;
	int is_prepared_replace_marker() override;
	int get_firstwrite_bufferoffset() override;
	int get_viewgeometry(int view, int32_t geometry[6]) override;
	int get_camerastamps(long long frame, int bufferindex, VIEWGRAB_CAMERASTAMPS &out) override;

	/*
	 * The meeting of the next session start and capture start. The session
	 * start is held at its first question to the view (inside the locks it
	 * takes first) until the capture start has come in under the view's
	 * property lock, unless the session start holds that lock itself; the
	 * capture start goes on at once from its preparation, towards the
	 * session.
	 */
	void arm_meeting();
	/* Waits, bounded as a safety net, for the session start to be held; false after the bound. */
	bool wait_session_held();
	/* Whether the held session start went on at the bound, the capture
	 * start not having come in. */
	bool meeting_missed();
	int is_onecamera_multiview_mode() override;
	int on_prepare_captureex(int &frames) override;

private:
	E2ERECKNOBS m_knobs;
	double m_kernel[9];

	std::mutex m_meetlock;
	std::condition_variable m_meetcond;
	bool m_meetsession = false, m_meetcapture = false;
	bool m_sessionheld = false, m_capturein = false, m_meetmissed = false;
};
