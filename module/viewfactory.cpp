// Running a view factory chosen by discovery.
#include "viewfactory.h"

#include "dbglog.h"

// Maps a kind to its name or to a new view by scanning viewfactories, where the first matching row
// wins and only the null name stops the scan.
const char *viewfactory_name(int kind)
{
	for (const VIEWFACTORY_ROW *row = viewfactories; row->name != nullptr; row++) {
		if (row->kind == kind)
			return row->name;
	}
	return "none";
}

viewbase *new_view_by_factory(int kind, const VIEWFACTORY_ARGS &args)
{
	for (const VIEWFACTORY_ROW *row = viewfactories; row->name != nullptr; row++) {
		if (row->kind != kind)
			continue;
		if (args.identity != nullptr)
			debuglog_format(VIEWFACTORY_LOGTAG, "view factory %s identity \"%s\" \"%s\" %d", row->name,
					args.identity->model, args.identity->version, args.identity->id);
		else
			debuglog_format(VIEWFACTORY_LOGTAG, "view factory %s flag %d", row->name, args.flag);
		// A row without a function gives null, just as an unknown kind does.
		return row->make != nullptr ? row->make(args) : nullptr;
	}
	debuglog_format(VIEWFACTORY_LOGTAG, "view factory none");
	return nullptr;
}
