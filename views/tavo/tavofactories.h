// Factories of the TAVO view that discovery calls: the camera on a
// grabber's serial line (detection first), and the configured fake camera.
#pragma once

class viewbase;
struct VIEWFACTORY_ARGS;

viewbase *new_viewtavo_by_factory(const VIEWFACTORY_ARGS &args);
viewbase *new_fake_viewtavo_by_factory(const VIEWFACTORY_ARGS &args);
