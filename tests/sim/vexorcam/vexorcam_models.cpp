// The five simulated gen-1 models and their report replies: type, version,
// bits code, settings report (first or second form), region report, line
// timing report, "?CAI" answers and the sensor segments.
#include "vexorcam.h"

const VEXORCAM_MODEL vexorcam_models[] = {
	{ "K90950-511", "3.10", "2", "4,2,1,0.5,31,32,0,0,0,1,0,1279,3,0", 0, "1,0,1279,0", "10.0,1000.0,2.0",
	  "12", "6144", "64", "1,2", 5 },
	{ "K90950-501", "3.10", "2", "4,2,1,0.5,31,32,0,0,0,1,0,1279,3,0", 0, "1,0,1279,0", "10.0,1000.0,2.0",
	  "12", "1536", "64", "1,2", 0 },
	{ "K52349-501", "3.10", "1", "4,5,1,0.5,31,32,0,0,0,1,0,1023,3,0", 0, "1,0,1023,0", "10.0,1000.0,2.0",
	  "10", "1024", "32", "1,2,4", 0 },
	{ "K77048-01", "3.10", "0", "8,2,1,0.5,31,32,31,32,0,0,0,1,0,1023,3,0", 1, "1,0,1023,0", "10.0,1000.0,2.0",
	  "12", "1024", "1", "", 0 },
	{ "K5576-01TC", "3.02", "0", "2,4,1,0.5,511,512,0,0,0,1,0,1023,3,0", 0, "0,0", "-5.0,500.0,1.0", "", "", "",
	  "", 0 },
	{ nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0 },
};

