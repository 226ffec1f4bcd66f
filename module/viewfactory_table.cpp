// Factories of the camera family views, one row per view class. A family
// that is not built yet answers no view.
#include "viewfactory.h"

#if defined(ZELO_HAVE_IIDC2VIEWS)
#include "iidc2factories.h"
#endif
#if defined(ZELO_HAVE_IIDCVIEWS)
#include "viewiidcusb.h"
#endif
#if defined(ZELO_HAVE_FPSVIEWS)
#include "viewfps.h"
#endif
#if defined(ZELO_HAVE_TAVOVIEW)
#include "tavofactories.h"
#endif
#if defined(ZELO_HAVE_VEXORVIEWS)
#include "vexorfactories.h"
#endif
#if defined(ZELO_HAVE_VEXOR2REGVIEWS)
#include "vexor2regfactories.h"
#endif

namespace {

// Stands in for the factories of a family left out of the build.
[[maybe_unused]] viewbase *no_view(const VIEWFACTORY_ARGS &)
{
	// new_view_by_factory hands this null on, so a kind whose family is left out logs its row's
	// name and then yields no view.
	return nullptr;
}

} // namespace

#if !defined(ZELO_HAVE_IIDC2VIEWS)
// The table's identifiers become no_view here, while its quoted names stay as they are because
// macros do not reach into string literals.
#define new_viewiidc2 no_view
#define new_viewiidc2usb no_view
#define new_viewiidc2coax no_view
#define new_viewiidc2selva no_view
#endif
#if !defined(ZELO_HAVE_IIDCVIEWS)
#define new_viewiidcusb no_view
#endif
#if !defined(ZELO_HAVE_FPSVIEWS)
#define new_viewfps no_view
#endif
#if !defined(ZELO_HAVE_TAVOVIEW)
#define new_viewtavo_by_factory no_view
#define new_fake_viewtavo_by_factory no_view
#endif
#if !defined(ZELO_HAVE_VEXORVIEWS)
// This switch also covers the query_and_new_viewvexor2 row; the other two VEXOR2 rows depend on
// ZELO_HAVE_VEXOR2REGVIEWS, so one group can be built without the other.
#define make_viewvexor no_view
#define make_query_viewvexor no_view
#define make_query_viewvexor2 no_view
#endif
#if !defined(ZELO_HAVE_VEXOR2REGVIEWS)
#define new_viewvexor2usb no_view
#define new_viewvexor2coax no_view
#endif

// Rows are found by kind and not by position, so their order is free, but a second row with the
// same kind would never be reached. The closing row must stay last: its null name is the only
// thing that ends the scans.
const VIEWFACTORY_ROW viewfactories[] = {
	{ VIEWFACTORY_IIDC2, "new_viewiidc2", new_viewiidc2 },
	{ VIEWFACTORY_IIDC2USB, "new_viewiidc2usb", new_viewiidc2usb },
	{ VIEWFACTORY_IIDC2SELVA, "new_viewiidc2selva", new_viewiidc2selva },
	{ VIEWFACTORY_IIDC2COAX, "new_viewiidc2coax", new_viewiidc2coax },
	{ VIEWFACTORY_IIDCUSB, "new_viewiidcusb", new_viewiidcusb },
	{ VIEWFACTORY_TAVO, "query_and_new_viewtavo", new_viewtavo_by_factory },
	{ VIEWFACTORY_FAKETAVO, "new_fake_viewtavo", new_fake_viewtavo_by_factory },
	{ VIEWFACTORY_FPS, "new_viewfps", new_viewfps },
	{ VIEWFACTORY_VEXOR, "new_viewvexor", make_viewvexor },
	{ VIEWFACTORY_QUERYVEXOR, "query_and_new_viewvexor", make_query_viewvexor },
	{ VIEWFACTORY_VEXOR2, "query_and_new_viewvexor2", make_query_viewvexor2 },
	{ VIEWFACTORY_VEXOR2USB, "new_viewvexor2usb", new_viewvexor2usb },
	{ VIEWFACTORY_VEXOR2COAX, "new_viewvexor2coax", new_viewvexor2coax },
	{ VIEWFACTORY_NONE, nullptr, nullptr },
};
