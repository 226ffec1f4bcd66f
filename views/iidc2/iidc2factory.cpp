// The settings every IIDC2 view factory reads before it makes its view.
#include "iidc2factory.h"

#include <string.h>

#include "camera_regparam.h"
#include "grabbase3.h"

namespace {

// The grabber's sub-registry key: the sub-section with its own settings.
constexpr int GRABSTR_SUBREGISTRYKEY = 0x04000002;

} // namespace

void iidc2factory_read_settings(const char *sectionpath, grabbase3 *grabber, CAMERA_REGPARAM &record)
{
	clear_camera_regparam(record);
	init_camera_regparam(sectionpath, nullptr, record, nullptr, 1);
	char subkey[33];
	memset(subkey, 0, sizeof(subkey));
	if (grabber != nullptr && grabber->getstring(GRABSTR_SUBREGISTRYKEY, subkey, 32) > 0) {
		subkey[32] = '\0';
		init_camera_regparam(sectionpath, subkey, record, nullptr, 0);
	}
}
