// zeloconfig, the camera configurator: initialises the API with direct I/O
// at high offsets, lists the cameras, opens the one the user picks and lets
// the user change one of the setting words the camera keeps in its own
// registers. Every answer is a line read as a decimal number; the program
// always ends with status 0.
#include "zeloconfig.h"

#include <stdio.h>

#include "cboundary.h"

namespace {

int run_configurator()
{
	printf("zeloconfig: ZELO Configurator ver 24.2.6764\n");
	printf("Initializing ZELO-API...\n");
	HZELO hzelo = zelo_apiinit_and_devopen();
	if (hzelo != nullptr) {
		_control_cameraparam(hzelo);
		zelodev_close(hzelo);
	}
	zeloapi_uninit();
	printf("hit the Enter key to finish!\n");
	fflush(stdout);
	getchar();
	return 0;
}

} // namespace

int main()
{
	return cboundary_call<int>("zeloconfig", 1, 1, [] { return run_configurator(); });
}
