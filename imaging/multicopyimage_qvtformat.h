/* Multi-view form of the maker-format copy: one frame already carries every
 * view, so it is copied once. */
#pragma once

#include "copyimage_qvtformat.h"

class multicopyimage_qvtformat : public copyimage_qvtformat
{
public:
	multicopyimage_qvtformat();
	~multicopyimage_qvtformat() override;

	virtual int initialize(int count, IMAGEPARAM *srcs, IMAGEPARAM *dsts, BUNDLEINFO *bundle);
	using copyimage_qvtformat::initialize;
};
