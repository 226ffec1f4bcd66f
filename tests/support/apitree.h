// A temporary installation tree for tests: <root>/api/ holds copies of the
// libraries (real files with relative SONAME links, as an installation has
// them) and <root>/api/etc/ the configuration folder the test writes.
#pragma once

#include <string>
#include <vector>

namespace zelotest {

class ApiTree
{
public:
	explicit ApiTree(const std::string &tag = "tree");
	~ApiTree();
	ApiTree(const ApiTree &) = delete;
	ApiTree &operator=(const ApiTree &) = delete;

	const std::string &root() const { return root_; }
	std::string api() const { return root_ + "/api/"; }
	std::string etc() const { return root_ + "/api/etc/"; }

	// Copies the library file `real` into api/ under its own file name and
	// adds relative links for every shorter name: libx.so.4.0.0 gives
	// libx.so.4 -> libx.so.4.0.0 and libx.so -> libx.so.4. Returns the path
	// of the shortest link (what a loader is usually given).
	std::string addLibrary(const std::string &real);
	// The same under a file name of the test's choosing, such as
	// libzelodig.so.4.0.0.5105 (its version as the camera module reads it).
	std::string addLibraryNamed(const std::string &real, const std::string &name);
	// Copies a library into api/ as `name` (no links).
	std::string addLibraryAs(const std::string &real, const std::string &name);
	// Writes a file below etc/ (folders are made as needed).
	std::string writeEtc(const std::string &relative, const std::string &text);
	// Removes a file below etc/ if present.
	void removeEtc(const std::string &relative);

private:
	std::string root_;
};

// Reads a whole file; empty when missing.
std::string readFile(const std::string &path);

} // namespace zelotest
