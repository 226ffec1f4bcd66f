// The test camera of the end-to-end view with frame bundles emulated: every
// device frame holds three camera frames, one capture buffer each, the way
// a family view bundles frames for a camera that cannot.
#pragma once

#include "e2eview.h"

class e2ebundleview : public e2eview
{
public:
	static const int BUNDLE = 3;

	int initialize(grabbase3 *grabber, grabbase3 *second) override;
	int is_framebundle_emulation() override;
	int process_copied_frame(void *frame) override;

private:
	int m_copied = 0;
};
