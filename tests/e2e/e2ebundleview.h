// The test camera of the end-to-end view with frame bundles emulated: every
// device frame holds three (or the given number of) camera frames, one
// capture buffer each, the way a family view bundles frames for a camera
// that cannot. With camera footers on, the camera writes a footer into the
// padding behind each frame (a local primary buffer: the grabber writes the
// device's frames) and its microsecond counter gives the time stamps.
#pragma once

#include "e2eview.h"

class e2ebundleview : public e2eview
{
public:
	static const int BUNDLE = 3;

	explicit e2ebundleview(int camerafooters = 0, int bundle = BUNDLE);
	int initialize(grabbase3 *grabber, grabbase3 *second) override;
	int is_framebundle_emulation() override;
	int process_copied_frame(void *frame) override;
	int get_stamptype() override;

private:
	int m_bundle;
	int m_copied = 0;
	int m_camerafooters;
};
