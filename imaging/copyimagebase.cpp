/*
 * Defaults for copy objects without an option record, and the setter for the workers' pointer.
 */
#include "copyimagebase.h"

copyimagebase::~copyimagebase() = default;

int copyimagebase::get_copyimage_optiontype() const
{
	return 0;
}

void *copyimagebase::get_copyimage_optionpointer()
{
	return nullptr;
}

void copyimagebase::set_copybands(copybands *bands)
{
	m_bands = bands;
}
