// Factories of the IIDC2 register views that discovery calls: each fills the
// camera's settings from the grabber module's section (and the grabber's
// sub-section), binds the view to its grabber and runs its IIDC2
// initialisation; null when the binding fails.
#pragma once

class viewbase;
struct VIEWFACTORY_ARGS;

viewbase *new_viewiidc2(const VIEWFACTORY_ARGS &args);
viewbase *new_viewiidc2usb(const VIEWFACTORY_ARGS &args);
viewbase *new_viewiidc2coax(const VIEWFACTORY_ARGS &args);
viewbase *new_viewiidc2selva(const VIEWFACTORY_ARGS &args);
