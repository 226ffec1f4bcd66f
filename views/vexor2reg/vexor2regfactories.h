/*
 * Factories of the gen-2 register views that discovery calls (declared
 * apart from the views so the factory table needs no view header).
 */
#pragma once

class viewbase;
struct VIEWFACTORY_ARGS;

/* Row VIEWFACTORY_VEXOR2USB: the USB3 view, or null when the view cannot
 * be made. The caller owns the view. */
viewbase *new_viewvexor2usb(const VIEWFACTORY_ARGS &args);

/* Row VIEWFACTORY_VEXOR2COAX: the CoaXPress view, made only on the master
 * link of a CoaXPress grabber; null otherwise or when the view cannot be
 * made. The caller owns the view. */
viewbase *new_viewvexor2coax(const VIEWFACTORY_ARGS &args);
