// The simulated serial cameras a grabber's settings can name: one row per
// camera family, each reading the keys its camera needs.
#include "grabsim.h"

#include "fpscamsim.h"
#include "grabsim_settings.h"
#include "tavosim.h"
#include "vexor2cam.h"
#include "vexorcam.h"

namespace {

// A camera of the TAVO line: "tavo.model" names its model file (a path from
// the settings' folder, or absolute), "tavo.script.<i>" (0..31) adds
// "<text>=<answer>|<answer>..." scripts, "tavo.line.<i>" (0..15) model file
// lines read after the model's, "tavo.transcript" a file that receives every
// text ("<baud> <text>" lines). A model file or line that does not load
// leaves no camera (the scripted one answers).
serialcam *make_tavosim(grabsimsettings::settings &settings, const std::string &folder)
{
	tavosim *camera = new tavosim;
	std::string path = settings.get_text("tavo.model");
	if (!path.empty() && path[0] != '/')
		path = folder + path;
	if (!path.empty() && !camera->load(path).empty()) {
		delete camera;
		return nullptr;
	}
	const std::string log = settings.get_text("tavo.transcript");
	if (!log.empty())
		camera->set_logfile(log);
	for (int i = 0; i < 32; i++) {
		char key[32];
		snprintf(key, sizeof(key), "tavo.script.%d", i);
		const std::string script = settings.get_text(key);
		const size_t eq = script.find('=');
		if (eq != std::string::npos)
			camera->add_script(script.substr(0, eq), script.substr(eq + 1));
	}
	// A test's own variant of the model: a status process that ends in an
	// error, a command the model file lacks.
	for (int i = 0; i < 16; i++) {
		char key[32];
		snprintf(key, sizeof(key), "tavo.line.%d", i);
		const std::string line = settings.get_text(key);
		if (!line.empty() && !camera->add_line(line).empty()) {
			delete camera;
			return nullptr;
		}
	}
	return camera;
}

} // namespace

const GRABSIM_SERIALCAMROW grabsim_serialcams[] = {
	{ "tavo", make_tavosim },
	{ "vexor", make_vexorcam },
	{ "vexor2", make_vexor2cam },
	{ "fps", make_fpscam },
	{ nullptr, nullptr },
};

serialcam *make_serialcam(const std::string &name, grabsimsettings::settings &settings, const std::string &folder)
{
	if (name.empty())
		return nullptr;
	for (const GRABSIM_SERIALCAMROW *row = grabsim_serialcams; row->name != nullptr; row++) {
		if (name == row->name)
			return row->make(settings, folder);
	}
	return nullptr;
}
