// The simulated gen-2 models' inquiry replies, one row per model.
#include "vexor2cam.h"

// One row of replies per model. The vexor2cam constructor compares names exactly and copies the
// matching row into its reports; its loop relies on the null model staying last.
const VEXOR2CAM_MODEL vexor2cam_models[] = {
	{ "K59952-321", "2.10.00", "12", "4096", "1", "8", "", 4, 0 },
	{ "K59952-461B", "1.02.00", "12", "4608", "1", "8", "", 4, 0 },
	{ "K49235-501", "1.00.00", "12", "4096", "1", "8", "501", 4, 1 },
	{ "K91374-01", "1.00.00", "16", "2048", "1", "8", "01", 2, 0 },
	{ "K27160-30-50A", "1.00.00", "12", "3072", "1", "8", "", 3, 0 },
	{ "K4369-JQ98803", "0.01.00", "12", "1024", "64", "8", "JQ98803", 1, 0 },
	{ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0 },
};
