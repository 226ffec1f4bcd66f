// The simulated FPS camera as libgrabsim.so's settings describe it: its
// identity, command set, faults and transcript (keys listed at make_fpscam).
#include "fpscamsim.h"

#include <stdio.h>

#include "grabsim_settings.h"

namespace {

// "MNE=value,MNE=value": each pair as a command with its starting value.
void add_commands(fpscamsim &camera, const std::string &list)
{
	size_t at = 0;
	while (at < list.size()) {
		size_t comma = list.find(',', at);
		if (comma == std::string::npos)
			comma = list.size();
		const std::string pair = list.substr(at, comma - at);
		const size_t eq = pair.find('=');
		if (eq != std::string::npos && eq > 0)
			camera.add_command(pair.substr(0, eq), pair.substr(eq + 1));
		at = comma + 1;
	}
}

} // namespace

serialcam *make_fpscam(grabsimsettings::settings &settings, const std::string &)
{
	fpscamsim *camera = new fpscamsim;
	camera->set_type(settings.get_text("fps.type", "Tarnoweli FPS"));
	camera->set_model(settings.get_text("fps.name", "FPS"), settings.get_text("fps.model"));
	camera->set_version(settings.get_text("fps.version", "1.00"));
	camera->set_serial(settings.get_text("fps.serial", "000123"));
	camera->set_device(settings.get_text("fps.device"));
	add_commands(*camera, settings.get_text("fps.commands"));
	const int dgs = settings.get_long("fps.dgs", -1);
	if (dgs >= 0)
		camera->set_dgs(dgs);
	camera->set_silent(settings.get_long("fps.silent", 0));
	camera->set_delay(settings.get_long("fps.delay", 0));
	camera->set_pieces(settings.get_long("fps.pieces", 0));
	for (int i = 0; i < 16; i++) {
		char key[32];
		snprintf(key, sizeof(key), "fps.badack.%d", i);
		const std::string script = settings.get_text(key);
		const size_t eq = script.find('=');
		if (eq != std::string::npos)
			camera->set_bad_ack(script.substr(0, eq), script.substr(eq + 1));
	}
	const std::string fault = settings.get_text("fps.fault.command");
	if (!fault.empty()) {
		/* An over-long answer is given by its length: a settings value
		 * holds at most 255 characters. */
		const int length = settings.get_long("fps.fault.length", 0);
		const std::string reply = length > 0 ? std::string((size_t)length, fault[0]) : settings.get_text("fps.fault.reply");
		camera->set_fault(fault, settings.get_long("fps.fault.after", 0), reply, settings.get_long("fps.fault.count", 1));
	}
	camera->set_logfile(settings.get_text("fps.log"));
	return camera;
}
