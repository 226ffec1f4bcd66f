// The test camera of the end-to-end view that takes every data block kind:
// regions, LUTs, direct register I/O, auxiliary data and network settings
// are all offered, so that a block reaches the view's own checks instead of
// being refused as unsupported.
#pragma once

#include "e2eview.h"

class e2edataview : public e2eview
{
public:
	int initialize(grabbase3 *grabber, grabbase3 *second) override;
	int getvalue_capability_directio_size(int &a, int &b, int &unit) override;
};
