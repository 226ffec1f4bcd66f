// A private installation of the front library for one test: a temporary
// tree with a copy of libzeloapi, the test camera modules and a module
// registry, the front loaded from there and its functions resolved by name.
#pragma once

#include <dlfcn.h>

#include <string>

#include "apitree.h"
#include "frontmods.h"
#include "zeloapi3.h"
#include "zelomsg.h"

class FrontTree
{
public:
	FrontTree();
	~FrontTree();

	zelotest::ApiTree &tree() { return tree_; }

	// The registry section "zelodig" naming a module library of the tree.
	void useModule(const std::string &file, const std::string &extra = "");
	// Loads the copied front library; the configuration must be written before.
	void load();
	void unload();

	void *symbol(const char *name);
	template<typename F>
	F fn(const char *name) { return reinterpret_cast<F>(symbol(name)); }

	// The recording module as the front loads it.
	void *recmodule() const { return rec_; }
	template<typename F>
	F rec(const char *name) { return reinterpret_cast<F>(dlsym(rec_, name)); }
	void *oldmodule() const { return old_; }
	template<typename F>
	F old(const char *name) { return reinterpret_cast<F>(dlsym(old_, name)); }

	std::string recPath() const { return tree_.api() + "libfrontrec.so"; }
	std::string oldPath() const { return tree_.api() + "libfrontold.so"; }
	std::string nonePath() const { return tree_.api() + "libfrontnone.so"; }

	// Recorded messages of the recording module.
	int recCount();
	frontrec_msg recAt(int i);
	void recClear();

private:
	zelotest::ApiTree tree_;
	void *front_;
	void *rec_;
	void *old_;
};

// Resolves an exported function with the type its public prototype gives it.
#define FN(ft, f) (ft).fn<decltype(&f)>(#f)
