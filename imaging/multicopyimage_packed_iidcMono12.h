/* Multi-view form of the packed Mono12 copy: one pack-type-1 copier per
 * view. */
#pragma once

#include "multicopyimage.h"

class multicopyimage_packed_iidcMono12 : public multicopyimage
{
public:
	multicopyimage_packed_iidcMono12();
	~multicopyimage_packed_iidcMono12() override;

	int initialize(int count, BUNDLEINFO *bundle) override;

protected:
	copyimage *new_view() override;
};
