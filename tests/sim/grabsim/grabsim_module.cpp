/*
 * libgrabsim.so: a grabber module built for the tests from the grabber
 * framework, a faithful peer of the real grabber modules. It exports only
 * grabproc and reads its behaviour from its own registry section, the file
 * whose path the camera module gives in the initialise message (normally
 * <etc>/modules/grabsim.conf); the keys are listed in grabsim.h. No
 * environment variable is read.
 */
#include <stdio.h>

#include <string>

#include "grabsim.h"
#include "module_grab.h"
#include "portablelnx.h"
#include "qRegistry.h"

namespace {

class module_grabsim : public module_grab
{
public:
	_graberr initialize(const _grabmsg_init &init) override
	{
		module_grab::initialize(init);
		delete_grabbers();
		qRegistry reg(m_regpath, 0);
		qRegistry *r = m_regpath[0] ? &reg : nullptr;
		char log[512] = "";
		if (r != nullptr)
			r->getString(nullptr, "grabsim.modulelog", log, sizeof log, "");
		m_log = log;
		int count = r ? r->getLong(nullptr, "grabsim.count", 1) : 1;
		if (count < 0)
			count = 0;
		if (count > 16)
			count = 16;
		std::string folder = m_regpath;
		const size_t slash = folder.find_last_of('/');
		folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
		// A staged process may run for long: its cameras keep no
		// transcripts in memory unless the settings ask.
		const int memorylog = r ? r->getLong(nullptr, "grabsim.memorylog", 0) : 0;
		for (int i = 0; i < count; i++)
			add_grabber(new grabsim(r, i, folder, memorylog));
		return 1;
	}
	_graberr uninitialize() override
	{
		note("uninitialise");
		return module_grab::uninitialize();
	}
	_graberr terminate() override
	{
		note("surprise termination");
		return module_grab::uninitialize();
	}
	// One line appended to the module log, when there is one.
	void note(const char *line)
	{
		if (m_log.empty())
			return;
		if (FILE *f = fopen(m_log.c_str(), "a")) {
			fprintf(f, "%s\n", line);
			fclose(f);
		}
	}

private:
	std::string m_log;
};

module_grabsim *the_module = new module_grabsim;

struct cleanup {
	~cleanup()
	{
		the_module->note("unloaded");
		delete the_module;
		the_module = nullptr;
	}
} the_cleanup;

} // namespace

extern "C" ZELO_EXPORT _graberr grabproc(_grabbase *handle, _grabmsg *message)
{
	return module_grab::grabproc(the_module, handle, message);
}
