// Discovery's rows of the gen-1 and gen-2 line-scan views.
#include "vexorfactories.h"

#include "viewfactory.h"
#include "viewvexor.h"
#include "viewvexor2cmd.h"

viewbase *make_viewvexor(const VIEWFACTORY_ARGS &args)
{
	return new_viewvexor(args.sectionpath, args.grabber);
}

viewbase *make_query_viewvexor(const VIEWFACTORY_ARGS &args)
{
	// args.flag arrives as seven_bits: a nonzero flag makes the serial probe set up the line with
	// 7 data bits instead of 8.
	return query_and_new_viewvexor(args.sectionpath, args.settings, args.grabber, args.flag);
}

viewbase *make_query_viewvexor2(const VIEWFACTORY_ARGS &args)
{
	return query_and_new_viewvexor2(args.sectionpath, args.settings, args.grabber);
}
