// The view factories of the test build of the camera module: a grabber that
// reports camera type 11 gets the test view, chosen by the camera's model
// text: "BUNDLE" the bundling view ("BUNDLE4" with four frames a bundle),
// "BUNDLEFOOTER" the bundling view whose camera writes footers, "MARKERS"
// the test view with a marker list, "DATABLOCKS" the view taking every data
// block kind, "RECORD" the recording test view, "GENICAM" the GenICam view
// (which the shipped discovery never makes), the IIDC camera on USB of
// the tests ("K14003-E2E", a model the IIDC table knows) the view that
// tells its grabber sequence from snap; a USB3 Vision camera
// (type 18, whose models choose the IIDC2 rows) gets the test view too, a
// CoaXPress camera (type 16, whose CoaXPress view is not built yet) the
// test view with direct I/O to the grabber's register port;
// so does a camera found on a serial line whose model begins with "E2E",
// in the frame size it answers to "?SIZE" ("SIZE <width> <height>"); every
// other family answers no view, as in the deliverable before the family
// views are built.
#include <stdio.h>
#include <string.h>

#include <string>

#include "e2ebundleview.h"
#include "e2ecoaxview.h"
#include "e2edataview.h"
#include "e2eiidcview.h"
#include "e2erecview.h"
#include "grabbase3.h"
#include "viewgenicam.h"
#include "viewfactory.h"

namespace {

viewbase *no_view(const VIEWFACTORY_ARGS &)
{
	return nullptr;
}

viewbase *new_e2eview(const VIEWFACTORY_ARGS &args)
{
	char model[129] = {};
	if (args.grabber != nullptr)
		args.grabber->getstring(0x04000104, model, 128);
	if (strcmp(model, "GENICAM") == 0)
		return new_viewgenicam(args.sectionpath, args.grabber);
	e2eview *view;
	if (strcmp(model, "BUNDLE") == 0)
		view = new e2ebundleview();
	else if (strcmp(model, "BUNDLE4") == 0)
		view = new e2ebundleview(0, 4);
	else if (strcmp(model, "RECORD") == 0)
		view = new e2erecview();
	else if (strcmp(model, "DATABLOCKS") == 0)
		view = new e2edataview();
	else if (strcmp(model, "BUNDLEFOOTER") == 0)
		view = new e2ebundleview(1);
	else if (strcmp(model, "MARKERS") == 0)
		view = new e2eview(1);
	else if (strcmp(model, "K14003-E2E") == 0)
		view = new e2eiidcview();
	else
		view = new e2eview();
	if (view->initialize(args.grabber, args.port) <= 0) {
		delete view;
		return nullptr;
	}
	return view;
}

viewbase *new_e2ecoaxview(const VIEWFACTORY_ARGS &args)
{
	e2ecoaxview *view = new e2ecoaxview();
	if (view->initialize(args.grabber, args.port) <= 0) {
		delete view;
		return nullptr;
	}
	return view;
}

// One exchange with the camera; its answer without the carriage return.
std::string ask(grabbase3 *g, const char *command)
{
	char answer[128] = {};
	g->lock_sendrecv();
	const int r = g->sendrecvcomm(command, answer, sizeof(answer) - 1);
	g->unlock_sendrecv();
	if (r <= 0)
		return std::string();
	std::string a(answer);
	const size_t cr = a.find('\r');
	return cr == std::string::npos ? a : a.substr(0, cr);
}

viewbase *new_e2eview_serial(const VIEWFACTORY_ARGS &args)
{
	grabbase3 *g = args.port != nullptr ? args.port : args.grabber;
	if (g == nullptr || ask(g, "?CAI T\r").compare(0, 9, "CAI T E2E") != 0)
		return nullptr;
	int width = 0, height = 0;
	sscanf(ask(g, "?SIZE\r").c_str(), "SIZE %d %d", &width, &height);
	e2eview *view = new e2eview(0, width, height);
	if (view->initialize(args.grabber, args.port) <= 0) {
		delete view;
		return nullptr;
	}
	return view;
}

} // namespace

const VIEWFACTORY_ROW viewfactories[] = {
	{ VIEWFACTORY_IIDC2, "new_viewiidc2", new_e2eview },
	{ VIEWFACTORY_IIDC2USB, "new_viewiidc2usb", new_e2eview },
	{ VIEWFACTORY_IIDC2SELVA, "new_viewiidc2selva", no_view },
	{ VIEWFACTORY_IIDC2COAX, "new_viewiidc2coax", new_e2ecoaxview },
	{ VIEWFACTORY_IIDCUSB, "new_viewiidcusb", new_e2eview },
	{ VIEWFACTORY_TAVO, "query_and_new_viewtavo", new_e2eview_serial },
	{ VIEWFACTORY_FAKETAVO, "new_fake_viewtavo", no_view },
	{ VIEWFACTORY_FPS, "new_viewfps", no_view },
	{ VIEWFACTORY_VEXOR, "new_viewvexor", no_view },
	{ VIEWFACTORY_QUERYVEXOR, "query_and_new_viewvexor", no_view },
	{ VIEWFACTORY_VEXOR2, "query_and_new_viewvexor2", no_view },
	{ VIEWFACTORY_VEXOR2USB, "new_viewvexor2usb", no_view },
	{ VIEWFACTORY_VEXOR2COAX, "new_viewvexor2coax", no_view },
	{ VIEWFACTORY_NONE, nullptr, nullptr },
};
