/*
 * IIDC2 register map: the numeric features, one scaled 32-bit register
 * each (getter, setter, range and writability), and the members that do
 * more than the common shapes (frame interval per line, exposure time
 * control, the frame count check, the writes that apply afterwards).
 */
#include "myIIDC2.h"

// The NUM_ macros stamp out members that hold the map lock for the whole body and hand a register
// id to a shared num_ helper. The parts are separate so that a feature gets just the members that
// fit it: a getter alone for a plain reading, or a getter and a range when its setter needs extra
// steps and is written by hand further down. The matching #undef lines close the group at the end.
#define NUM_GET(name, id)                                 \
	bool myIIDC2::get##name(double &value)            \
	{                                                 \
		maplock l(m_lock);                        \
		return num_get(id, value);                \
	}
#define NUM_SET(name, id)                                 \
	bool myIIDC2::set##name(double value)             \
	{                                                 \
		maplock l(m_lock);                        \
		return num_set(id, value);                \
	}
// Token pasting puts the feature after getsupport, so NUM_RANGE(gamma, ...) defines
// getsupportgamma. The four results are references that num_range fills in.
#define NUM_RANGE(name, id)                                                                       \
	bool myIIDC2::getsupport##name(double &min, double &max, double &step, double &def)       \
	{                                                                                         \
		maplock l(m_lock);                                                                \
		return num_range(id, min, max, step, def);                                        \
	}
#define NUM_WRITABLE(name, id)                            \
	bool myIIDC2::is_writable_##name()                \
	{                                                 \
		maplock l(m_lock);                        \
		return num_writable(id);                  \
	}
// Bundles getter, setter and range but leaves writability out. A feature that needs it asks
// separately, as linerate does with NUMERIC followed by NUM_WRITABLE.
#define NUMERIC(name, id)      \
	NUM_GET(name, id)      \
	NUM_SET(name, id)      \
	NUM_RANGE(name, id)

// A feature listed without one of its parts may have that part written out below. Adding NUM_SET
// for gamma, numberofrealtimegaincorrection_region or confocalscanlines, or NUM_RANGE for
// frameinterval, subunitimagewidth or subunitimageheight, would define the same member twice and
// stop the build.
NUM_GET(frameinterval, IIDC2ID_ACQUISITION_FRAME_INTERVAL)
NUMERIC(numberofimageareas, IIDC2ID_NUMBER_OF_IMAGE_AREAS)
NUMERIC(testpatternoption, IIDC2ID_TEST_PATTERN_ADDITIONAL_PARAMETER)
NUM_GET(imagebufferframecount, IIDC2ID_IMAGE_BUFFER_FRAME_COUNT)
NUM_RANGE(imagebufferframecount, IIDC2ID_IMAGE_BUFFER_FRAME_COUNT)
NUMERIC(internalbufferframecount, IIDC2ID_INTERNAL_BUFFER_FRAME_COUNT)
NUMERIC(linerate, IIDC2ID_ACQUISITION_LINE_RATE)
NUM_WRITABLE(linerate, IIDC2ID_ACQUISITION_LINE_RATE)
NUMERIC(lineinterval, IIDC2ID_ACQUISITION_LINE_INTERVAL)
NUM_WRITABLE(lineinterval, IIDC2ID_ACQUISITION_LINE_INTERVAL)
NUMERIC(linespeed, IIDC2ID_ACQUISITION_LINE_SPEED)
NUM_WRITABLE(linespeed, IIDC2ID_ACQUISITION_LINE_SPEED)
NUM_GET(exposuretime, IIDC2ID_EXPOSURE_TIME)
NUM_RANGE(expousretime, IIDC2ID_EXPOSURE_TIME)
NUM_WRITABLE(exposuretime, IIDC2ID_EXPOSURE_TIME)
NUMERIC(blacklevel, IIDC2ID_BLACK_LEVEL)
NUMERIC(gain, IIDC2ID_GAIN)
NUM_GET(gamma, IIDC2ID_GAMMA)
NUM_RANGE(gamma, IIDC2ID_GAMMA)
NUMERIC(numberoflutsegments, IIDC2ID_NUMBER_OF_LUT_SEGMENTS)
NUM_GET(triggertimes, IIDC2ID_TRIGGER_ADDITIONAL_PARAMETER)
NUM_SET(ttriggertimes, IIDC2ID_TRIGGER_ADDITIONAL_PARAMETER)
NUM_RANGE(triggertimes, IIDC2ID_TRIGGER_ADDITIONAL_PARAMETER)
NUM_GET(triggerdelay, IIDC2ID_TRIGGER_DELAY)
NUM_SET(ttriggerdelay, IIDC2ID_TRIGGER_DELAY)
NUM_RANGE(triggerdelay, IIDC2ID_TRIGGER_DELAY)
NUMERIC(averagingnumber, IIDC2ID_AVERAGOMG_NUMBER)
NUMERIC(bgsoffset, IIDC2ID_BGS_OFFSET)
NUMERIC(bgssampling, IIDC2ID_BGS_SAMPLING)
NUMERIC(bgstargetvalue, IIDC2ID_BGS_TARGET_VALUE)
NUMERIC(shctargetvalue, IIDC2ID_SHC_TARGET_VALUE)
NUMERIC(shcsampling, IIDC2ID_SHC_SAMPLING)
NUMERIC(realtimegaincorrection_interval, IIDC2ID_REAL_TIME_GAIN_CORRECTION_INTERVAL)
NUM_GET(numberofrealtimegaincorrection_region, IIDC2ID_NUMBER_OF_REAL_TIME_GAIN_CORRECTION_AREAS)
NUM_RANGE(numberofrealtimegaincorrection_region, IIDC2ID_NUMBER_OF_REAL_TIME_GAIN_CORRECTION_AREAS)
NUM_GET(temperaturereading, IIDC2ID_TEMPERATURE_READING)
NUM_RANGE(temperaturereading, IIDC2ID_TEMPERATURE_READING)
NUMERIC(targettemperature, IIDC2ID_TARGET_TEMPERATURE)
NUM_GET(externalsynchronousnumber, IIDC2ID_EXTERNAL_SYNCHRONOUS_NUMBER)
NUM_RANGE(externalsynchronousnumber, IIDC2ID_EXTERNAL_SYNCHRONOUS_NUMBER)
NUMERIC(masterpulseinterval, IIDC2ID_MASTER_PULSE_INTERVAL)
NUMERIC(masterpulsenumber, IIDC2ID_MASTER_PULSE_NUMBER)
NUMERIC(sequentialnumberofpreset, IIDC2ID_SEQUENTIAL_NUMBER_OF_PRESET)
NUMERIC(sequentialstartindex, IIDC2ID_SEQUENTIAL_START_INDEX)
NUM_GET(conversioncoeff, IIDC2ID_CONVERTION_COEFF)
NUM_GET(conversionoffset, IIDC2ID_CONVERTION_OFFSET)
NUM_GET(conversionoffset2, IIDC2ID_CONVERTION_OFFSET2)
NUM_GET(actualoffsetx, IIDC2ID_ACTUAL_OFFSET_X)
NUM_GET(actualoffsety, IIDC2ID_ACTUAL_OFFSET_Y)
NUM_GET(actualpositionx, IIDC2ID_ACTUAL_POSITION_X)
NUM_GET(actualpositiony, IIDC2ID_ACTUAL_POSITION_Y)
NUM_GET(actualsizex, IIDC2ID_ACTUAL_SIZE_X)
NUM_GET(actualsizey, IIDC2ID_ACTUAL_SIZE_Y)
NUM_RANGE(actualoffsetx, IIDC2ID_ACTUAL_OFFSET_X)
NUM_RANGE(actualoffsety, IIDC2ID_ACTUAL_OFFSET_Y)
NUM_RANGE(actualpositionx, IIDC2ID_ACTUAL_POSITION_X)
NUM_RANGE(actualpositiony, IIDC2ID_ACTUAL_POSITION_Y)
NUM_RANGE(actualsizex, IIDC2ID_ACTUAL_SIZE_X)
NUM_RANGE(actualsizey, IIDC2ID_ACTUAL_SIZE_Y)
NUMERIC(readoutfrequency, IIDC2ID_READOUT_FREQUENCY)
NUMERIC(camerastamp, IIDC2ID_CAMERA_STAMP)
NUMERIC(framebundlenumber, IIDC2ID_FRAME_BUNDLE_NUMBER)
NUMERIC(horizontallinenumber, IIDC2ID_HORIZONTAL_LINE_NUMBER)
NUM_GET(horizontallinenumberoffset, IIDC2ID_HORIZONTAL_LINE_NUMBER_OFFSET)
NUMERIC(outputprehsync_delaynumber, IIDC2ID_OUTPUT_PREHSYNC_DELAY_NUMBER)
NUMERIC(outputprehsync_pulsenumber, IIDC2ID_OUTPUT_PREHSYNC_PULSE_NUMBER)
NUM_RANGE(extraction_startlineindex, IIDC2ID_EXTRACTION_START_LINE_INDEX)
NUM_RANGE(extraction_writelinecount, IIDC2ID_EXTRACTION_WRITE_LINE_COUNT)
NUM_GET(multilinesensortop, IIDC2ID_MULTI_LINE_SENSOR_TOP)
NUM_SET(multilinesensortop, IIDC2ID_MULTI_LINE_SENSOR_TOP)
NUM_RANGE(multilinesensortop, IIDC2ID_MULTI_LINE_SENSOR_TOP)
NUM_GET(multilinesensorheight, IIDC2ID_MULTI_LINE_SENSOR_HEIGHT)
NUM_SET(multilinesensorheight, IIDC2ID_MULTI_LINE_SENSOR_HEIGHT)
NUM_RANGE(multilinesensorheight, IIDC2ID_MULTI_LINE_SENSOR_HEIGHT)
NUM_GET(exposuredelay, IIDC2ID_EXPOSURE_DELAY)
NUM_RANGE(exposuredelay, IIDC2ID_EXPOSURE_DELAY)
NUM_GET(sensorreadouttime, IIDC2ID_SENSOR_READOUT_TIME)
NUM_GET(lineperiod, IIDC2ID_LINE_PERIOD)
NUM_GET(frameblanking, IIDC2ID_FRAME_BLANKING)
NUM_GET(exposuretimeoffset, IIDC2ID_EXPOSURE_TIME_OFFSET)
NUM_GET(timeoutperiod, IIDC2ID_TIMEOUT_PERIOD)
NUM_GET(confocalscanlines, IIDC2ID_SCANLINES)
NUM_RANGE(confocalscanlines, IIDC2ID_SCANLINES)
NUMERIC(confocalzoom, IIDC2ID_ZOOM)
NUM_GET(subunitimagewidth, IIDC2ID_CHANNEL_WIDTH)
NUM_GET(subunitimageheight, IIDC2ID_CHANNEL_HEIGHT)

bool myIIDC2::getsupportframeinterval(double &min, double &max, double &step, double &def)
{
	// The caller's references go straight to the range query, so the figures are those of the
	// register itself, without the per-line scaling that getminimumframeinterval applies.
	maplock l(m_lock);
	return iidc2_getsupportrange(reg<iidc2reg_int32>(IIDC2ID_ACQUISITION_FRAME_INTERVAL), min, max, step, def);
}

bool myIIDC2::getminimumframeinterval(double &min)
{
	// Takes the minimum of the frame interval range and, when bit 1 of m_options is set, treats it
	// as the time of one line and multiplies it up to a frame. A minimum of 0.00001 with 2048
	// lines gives 0.02048.
	maplock l(m_lock);
	double mn, mx, st, df;
	if (!iidc2_getsupportrange(reg<iidc2reg_int32>(IIDC2ID_ACQUISITION_FRAME_INTERVAL), mn, mx, st, df))
		return false;
	// A per-line interval times the lines of one frame.
	if (m_options & 2) {
		// A nonzero bundle height takes precedence over the image height.
		if (m_bundleheight != 0)
			mn *= m_bundleheight;
		else {
			// The line count is the fourth value of the image size rectangle. If the rectangle
			// can't be read or that value is zero, the minimum stays unscaled, since multiplying
			// by zero would report an interval of 0.
			unsigned int v[4];
			iidc2reg_rect32 *r = reg<iidc2reg_rect32>(IIDC2ID_IMAGE_SIZE);
			if (iidc2_getvaluerectangle(r, v[0], v[1], v[2], v[3]) && v[3] != 0)
				mn *= v[3];
		}
	}
	// Assigned at the very end, so a failed range query leaves the caller's variable as it was.
	min = mn;
	return true;
}

bool myIIDC2::setacquisitionframecount(unsigned int count)
{
	// The count is compared with the register's range, both ends included, before anything is
	// written. With a range of 1 to 65535, a count of 0 or 65536 returns false. The step and
	// default are fetched because the query returns all four, but they play no part in the check.
	maplock l(m_lock);
	iidc2reg_int32 *r = reg<iidc2reg_int32>(IIDC2ID_ACQUISITION_FRAME_COUNT);
	double mn, mx, st, df;
	if (!iidc2_getsupportrange(r, mn, mx, st, df) || count < mn || count > mx)
		return false;
	return iidc2_setvalue(r, count, -1);
}

bool myIIDC2::setexposuretime(double value, int refresh)
{
	// Goes to iidc2_setvalue directly instead of num_set. A nonzero refresh reloads the register
	// object first, and that has to come before the write for the write to work with the fresh
	// description.
	maplock l(m_lock);
	iidc2reg_int32 *r = reg<iidc2reg_int32>(IIDC2ID_EXPOSURE_TIME);
	if (refresh)
		iidc2_updateregvalue_int32(r, false);
	return iidc2_setvalue(r, value, -1);
}

bool myIIDC2::getexposuretimecontrol(unsigned int &code)
{
	// The control field is read through iidc2_getcontrol, apart from the exposure value in the
	// same register. It needs the register present and its IIDC2INQ_CONTROL bit set; otherwise the
	// result is false and code is not touched.
	maplock l(m_lock);
	iidc2reg *r = m_descriptors[IIDC2ID_EXPOSURE_TIME];
	unsigned int v = 0;
	if (!r->is_present() || !(r->inquiry & IIDC2INQ_CONTROL) || !iidc2_getcontrol(r, v))
		return false;
	// Field value 0 becomes code 1 and any other value code 2. setexposuretimecontrol applies the
	// reverse, writing 0 for code 1 and 1 for code 2, so the two must change together.
	code = v == 0 ? 1 : 2;
	return true;
}

bool myIIDC2::setexposuretimecontrol(unsigned int code)
{
	maplock l(m_lock);
	iidc2reg *r = m_descriptors[IIDC2ID_EXPOSURE_TIME];
	// Codes other than 1 and 2 are turned away here, which lets the write below treat "not 1" as
	// 2.
	if (!r->is_present() || !(r->inquiry & IIDC2INQ_CONTROL) || (code != 1 && code != 2))
		return false;
	return iidc2_setcontrol(r, code == 1 ? 0 : 1);
}

bool myIIDC2::getsupportexposuretimecontrol(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_int32 *r = reg<iidc2reg_int32>(IIDC2ID_EXPOSURE_TIME);
	// The refresh comes first because both the presence test and the inquiry bits are taken from
	// the register object afterwards.
	iidc2_updateregvalue_int32(r, false);
	if (!r->is_present())
		return false;
	// Bit 0 stands for code 1 and bit 1 for code 2. With the control bit both are offered (0x3);
	// without it just code 2 is (0x2), and in that state the getter and setter above return false.
	mask = (r->inquiry & IIDC2INQ_CONTROL) ? 0x3 : 0x2;
	return true;
}

bool myIIDC2::setgamma(double value)
{
	maplock l(m_lock);
	// Passes 15000 as a third argument to num_set, which the NUM_SET setters leave out; this is
	// why gamma has a setter of its own.
	return num_set(IIDC2ID_GAMMA, value, 15000);
}

bool myIIDC2::setnumberofrealtimegaincorrection_region(double count)
{
	maplock l(m_lock);
	// The apply step runs after a successful write and not otherwise. A false result can therefore
	// also mean that the new count was written but could not be applied.
	return num_set(IIDC2ID_NUMBER_OF_REAL_TIME_GAIN_CORRECTION_AREAS, count) && applyrealtimegaincorrection(1);
}

bool myIIDC2::setconfocalscanlines(double lines)
{
	maplock l(m_lock);
	// Same order as above: the line count must be in the register before the image format is
	// applied, and a failed apply does not undo the write.
	return num_set(IIDC2ID_SCANLINES, lines) && iidc2_applyimageformat();
}

bool myIIDC2::getconversioncoeff2(double &value)
{
	maplock l(m_lock);
	// Reloads the register before reading it, a step the getters made by NUM_GET do not have in
	// their bodies. The result still comes from num_get alone.
	iidc2_updateregvalue_int32(reg<iidc2reg_int32>(IIDC2ID_CONVERTION_COEFF2), false);
	return num_get(IIDC2ID_CONVERTION_COEFF2, value);
}

bool myIIDC2::getconversionbaseelectron(double &value)
{
	maplock l(m_lock);
	iidc2_updateregvalue_int32(reg<iidc2reg_int32>(IIDC2ID_CONVERTION_BASE_ELECTRON), false);
	return num_get(IIDC2ID_CONVERTION_BASE_ELECTRON, value);
}

bool myIIDC2::getbaseclock(double &clock)
{
	maplock l(m_lock);
	// The clock has no register of its own here: it is the denominator kept with the line period
	// register. The refresh must precede the read of that field, and the line period value itself
	// is not used.
	iidc2reg_int32 *r = reg<iidc2reg_int32>(IIDC2ID_LINE_PERIOD);
	iidc2_updateregvalue_int32(r, false);
	if (!r->is_present())
		return false;
	clock = r->denominator;
	return true;
}

bool myIIDC2::getimagedetectorsize(double &horizontal, double &vertical)
{
	maplock l(m_lock);
	double h, v;
	// Both sizes go into locals first, so a failure on the vertical one doesn't leave the caller
	// with a new horizontal value beside an old vertical one.
	if (!num_get(IIDC2ID_IMAGE_DETECTOR_SIZE_HORIZONTAL, h) || !num_get(IIDC2ID_IMAGE_DETECTOR_SIZE_VERTICAL, v))
		return false;
	horizontal = h;
	vertical = v;
	return true;
}

bool myIIDC2::getsupportsubunitimagewidth(double &min, double &max, double &step, double &def)
{
	maplock l(m_lock);
	// A register that is present but not in effect reports no range. The getter made by NUM_GET
	// has no such test in its body, so the two can answer differently.
	const iidc2reg *r = m_descriptors[IIDC2ID_CHANNEL_WIDTH];
	if (!r->is_present() || !r->is_effective())
		return false;
	return num_range(IIDC2ID_CHANNEL_WIDTH, min, max, step, def);
}

bool myIIDC2::getsupportsubunitimageheight(double &min, double &max, double &step, double &def)
{
	maplock l(m_lock);
	// The height follows the same two conditions as the width, tested on its own register.
	const iidc2reg *r = m_descriptors[IIDC2ID_CHANNEL_HEIGHT];
	if (!r->is_present() || !r->is_effective())
		return false;
	return num_range(IIDC2ID_CHANNEL_HEIGHT, min, max, step, def);
}

#undef NUMERIC
#undef NUM_WRITABLE
#undef NUM_RANGE
#undef NUM_SET
#undef NUM_GET
