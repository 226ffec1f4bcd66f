// Discovery's rows of the gen-1 line-scan view.
#include "vexorfactories.h"

#include "viewfactory.h"
#include "viewvexor.h"

viewbase *make_viewvexor(const VIEWFACTORY_ARGS &args)
{
	return new_viewvexor(args.sectionpath, args.grabber);
}

viewbase *make_query_viewvexor(const VIEWFACTORY_ARGS &args)
{
	return query_and_new_viewvexor(args.sectionpath, args.settings, args.grabber, args.flag);
}
