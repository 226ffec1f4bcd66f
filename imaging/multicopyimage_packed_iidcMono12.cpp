/*
 * Supplies packed Mono12 copiers as the views of a multi-view copy, leaving their creation,
 * ownership and running to the base class.
 */
#include "multicopyimage_packed_iidcMono12.h"

#include <new>

#include "copyimage_packed_iidcMono12.h"

multicopyimage_packed_iidcMono12::multicopyimage_packed_iidcMono12() = default;

multicopyimage_packed_iidcMono12::~multicopyimage_packed_iidcMono12() = default;

int multicopyimage_packed_iidcMono12::initialize(int count, BUNDLEINFO *bundle)
{
	return create_views(count, bundle);
}

copyimage *multicopyimage_packed_iidcMono12::new_view()
{
	return new (std::nothrow) copyimage_packed_iidcMono12(MONO12PACKTYPE_1);
}
