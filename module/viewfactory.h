// The one seam between discovery and the camera family views: a table of
// factory functions, one row per view class that discovery can choose. A
// family that is not built yet answers no view; building a family replaces
// its row's function and nothing else.
#pragma once

#include <stdint.h>

class grabbase3;
class viewbase;
struct CAMERA_REGPARAM;

enum VIEWFACTORY_KIND {
	VIEWFACTORY_NONE = 0,
	VIEWFACTORY_IIDC2,		// new_viewiidc2
	VIEWFACTORY_IIDC2USB,		// new_viewiidc2usb
	VIEWFACTORY_IIDC2SELVA,		// new_viewiidc2selva
	VIEWFACTORY_IIDC2COAX,		// new_viewiidc2coax
	VIEWFACTORY_IIDCUSB,		// new_viewiidcusb
	VIEWFACTORY_TAVO,		// query_and_new_viewtavo
	VIEWFACTORY_FAKETAVO,		// new_fake_viewtavo
	VIEWFACTORY_FPS,		// new_viewfps
	VIEWFACTORY_VEXOR,		// new_viewvexor
	VIEWFACTORY_QUERYVEXOR,		// query_and_new_viewvexor
	VIEWFACTORY_VEXOR2,		// query_and_new_viewvexor2
	VIEWFACTORY_VEXOR2USB,		// new_viewvexor2usb
	VIEWFACTORY_VEXOR2COAX,		// new_viewvexor2coax
	VIEWFACTORY_COUNT
};

// The identity handed to the fake camera view: model text, version text
// and identity word, laid out as the view base's string info.
struct VIEWFACTORY_IDENTITY
{
	char model[128];
	char version[64];
	int32_t id;
};

// Everything any factory is given; each uses the members its family needs.
struct VIEWFACTORY_ARGS
{
	const char *sectionpath;
	const CAMERA_REGPARAM *settings;
	grabbase3 *grabber;
	grabbase3 *port;
	const VIEWFACTORY_IDENTITY *identity;
	int flag;
};

typedef viewbase *(*VIEWFACTORY_FN)(const VIEWFACTORY_ARGS &args);

struct VIEWFACTORY_ROW
{
	int kind;
	const char *name;
	VIEWFACTORY_FN make;
};

// Ends with a row whose name is null.
extern const VIEWFACTORY_ROW viewfactories[];

// Tag of the module debug records that tell which factory discovery chose.
#define VIEWFACTORY_LOGTAG 0x3104

// Writes the choice into the module's debug log, then runs the factory; the
// view, or null.
viewbase *new_view_by_factory(int kind, const VIEWFACTORY_ARGS &args);
const char *viewfactory_name(int kind);
