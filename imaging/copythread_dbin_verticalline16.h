/* Worker of the 16-row vertical-line binning copy. */
#pragma once

#include "copythread_dbin_verticalline.h"

class copythread_dbin_verticalline16 : public copythread_dbin_verticalline
{
public:
	copythread_dbin_verticalline16();
	~copythread_dbin_verticalline16() override;
};
