/* Two-tap Y12 stream whose region spans both taps: a left part through the
 * first table and a right part through the second, placed as the
 * orientation puts them. */
#pragma once

#include "copyimage_packed_2tapY12_oneside.h"

class copyimage_packed_2tapY12_bothside : public copyimage_packed_2tapY12_oneside
{
public:
	copyimage_packed_2tapY12_bothside();
	~copyimage_packed_2tapY12_bothside() override;

	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;
};
