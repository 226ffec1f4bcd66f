/*
 * Opens the test modules from a temporary tree at construction and the front library on first use,
 * resolving functions by name. The registry names the same module path that is opened here, so
 * dlopen yields one shared instance and the journal read here is the one the front's calls fill.
 */
#include "fronttree.h"

#include <stdexcept>

FrontTree::FrontTree()
	: tree_("front"), front_(nullptr), rec_(nullptr), old_(nullptr)
{
	tree_.addLibrary(ZELOAPI_LIB);
	tree_.addLibraryAs(FRONTREC_LIB, "libfrontrec.so");
	tree_.addLibraryAs(FRONTOLD_LIB, "libfrontold.so");
	tree_.addLibraryAs(FRONTNONE_LIB, "libfrontnone.so");
	rec_ = dlopen(recPath().c_str(), RTLD_NOW | RTLD_LOCAL);
	old_ = dlopen(oldPath().c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!rec_ || !old_)
		throw std::runtime_error("cannot load the test modules");
	rec<frontrec_reset_fn>("frontrec_reset")();
	old<frontold_reset_fn>("frontold_reset")();
	useModule(recPath());
}

FrontTree::~FrontTree()
{
	// The front closes first, while the modules it may have loaded are still open; tree_ is
	// destroyed only after this body.
	unload();
	dlclose(old_);
	dlclose(rec_);
}

void FrontTree::useModule(const std::string &file, const std::string &extra)
{
	tree_.writeEtc("modules/zelodig.conf", "path\t" + file + "\n" + extra);
}

void FrontTree::load()
{
	unload();
	front_ = dlopen((tree_.api() + "libzeloapi.so.4").c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!front_)
		throw std::runtime_error(std::string("cannot load the front library: ") + dlerror());
}

void FrontTree::unload()
{
	if (front_)
		dlclose(front_);
	front_ = nullptr;
}

void *FrontTree::symbol(const char *name)
{
	// Loading waits for the first lookup, so a test can still call useModule() after construction.
	if (!front_)
		load();
	void *p = dlsym(front_, name);
	if (!p)
		throw std::runtime_error(std::string("missing export ") + name);
	return p;
}

int FrontTree::recCount()
{
	return rec<frontrec_count_fn>("frontrec_count")();
}

frontrec_msg FrontTree::recAt(int i)
{
	frontrec_msg m {};
	rec<frontrec_get_fn>("frontrec_get")(i, &m);
	return m;
}

void FrontTree::recClear()
{
	// Only the journal: answers and strings stay as the test set them.
	rec<frontrec_reset_fn>("frontrec_clearlog")();
}
