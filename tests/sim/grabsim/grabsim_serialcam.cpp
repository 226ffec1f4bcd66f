// The simulated serial cameras a grabber's settings can name: one row per
// camera family, each reading the keys its camera needs.
#include "grabsim.h"

#include "grabsim_settings.h"

const GRABSIM_SERIALCAMROW grabsim_serialcams[] = {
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
