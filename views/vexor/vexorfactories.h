// Factories of the gen-1 line-scan view that discovery calls: a grabber of
// camera type 5 (the camera named by the grabber), and a grabber of camera
// type 2 or the serial discovery (the camera found on the serial line, with
// seven data bits for camera type 2). Null when no gen-1 camera answers.
#pragma once

class viewbase;
struct VIEWFACTORY_ARGS;

viewbase *make_viewvexor(const VIEWFACTORY_ARGS &args);
viewbase *make_query_viewvexor(const VIEWFACTORY_ARGS &args);
// The gen-2 camera on the serial line (family 15 of the serial inquiry).
viewbase *make_query_viewvexor2(const VIEWFACTORY_ARGS &args);
