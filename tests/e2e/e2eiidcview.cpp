// The IIDC test view's one difference from the test view.
#include "e2eiidcview.h"

#include "grabbase3.h"

int e2eiidcview::captureex(int count)
{
	// 1: capture until stopped; 0: a snap of the frames per cycle.
	const int r = m_grabber->iidc_precapture(count > 0 ? 0 : 1);
	if (r < 0)
		return r;
	return e2eview::captureex(count);
}
