// Helpers of the IIDC view tests: the IIDC grabber of libgrabusb over the
// simulated IIDC camera (no USB), with a log of the operations the views
// call and scripted answers and failures, and a view over it.
#pragma once

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera_regparam.h"
#include "iidctest.h"
#include "property.h"
#include "recordingdevice.h"
#include "viewiidcusb.h"

namespace iidcviewtest {

// grabiidcusb over the simulated camera that notes every IIDC operation a
// view calls ("name args"), answers scripted values for the support and
// state words, and fails an operation with a scripted code.
class grabiidclog : public grabiidcusb
{
public:
	grabiidclog(const tagLIBUSBINFO &info, LIBUSB *transport) : grabiidcusb(info, transport) {}

	// The next `count` calls of `name` answer `code` (negative) without
	// reaching the camera; count -1: every call.
	void fail(const std::string &name, int code, int count = 1)
	{
		// The new script replaces an earlier one for the same name. Wrappers read a 0 from note()
		// as "go on to the camera", so `code` has to be nonzero to have an effect.
		std::lock_guard<std::mutex> g(m_lock);
		m_failures[name] = { code, count };
	}
	// `name` (a getter of one int) answers `value` without the camera.
	void answer(const std::string &name, int value)
	{
		// An answer stays until forget() and applies to the operation as a whole, whatever its
		// arguments. It only reaches wrappers that pass note() a place for the value; for the
		// others only fail() has an effect.
		std::lock_guard<std::mutex> g(m_lock);
		m_answers[name] = value;
	}
	// `name` reaches the camera again.
	void forget(const std::string &name)
	{
		std::lock_guard<std::mutex> g(m_lock);
		// Features, feature values and property ranges and values scripted by id are kept in other
		// maps and stay in force.
		m_answers.erase(name);
		m_failures.erase(name);
	}
	// Drops the log only; scripted answers and failures go on working, so a test can set up, clear
	// and then check just the calls that follow.
	void clear_log()
	{
		std::lock_guard<std::mutex> g(m_lock);
		m_calls.clear();
	}
	std::vector<std::string> calls() const
	{
		// The log is copied under the lock, so the caller can walk it while another thread still
		// adds calls.
		std::lock_guard<std::mutex> g(m_lock);
		return m_calls;
	}
	// The logged calls of one operation (their argument texts).
	std::vector<std::string> calls_to(const std::string &name) const
	{
		std::lock_guard<std::mutex> g(m_lock);
		std::vector<std::string> out;
		for (const std::string &c : m_calls) {
			// The name must be followed by the end or a space, so "iidc_getsubarray" does not
			// match a logged "iidc_getsubarrayinfo 1". The name may carry arguments:
			// "iidc_setcolorcoding 11" matches exactly that entry and yields an empty text.
			if (c.compare(0, name.size(), name) == 0 && (c.size() == name.size() || c[name.size()] == ' '))
				out.push_back(c.size() > name.size() ? c.substr(name.size() + 1) : std::string());
		}
		return out;
	}
	int count(const std::string &name) const { return (int)calls_to(name).size(); }

// A getter tells three results of note() apart: negative is returned as the failure, positive
// stores the scripted value and returns 1, and 0 calls the real grabber. The "%s" with an empty
// string leaves the argument text empty, so the log holds the bare name.
#define IIDCLOG_GET1(op)                                        \
	int op(int &value) override                             \
	{                                                       \
		int scripted = 0;                               \
		if (const int f = note(#op, &scripted, "%s", ""))     \
			return f < 0 ? f : (value = scripted, 1); \
		return grabiidcusb::op(value);                  \
	}
// A setter has no value to fill in, so a scripted answer becomes its return code and the write
// does not reach the camera.
#define IIDCLOG_SET1(op)                                          \
	int op(int value) override                                \
	{                                                         \
		int scripted = 0;                                 \
		if (const int f = note(#op, &scripted, "%d", value)) \
			return f < 0 ? f : scripted;              \
		return grabiidcusb::op(value);                    \
	}

	// The macro turns the method's own name into the logged text, so the names given to fail(),
	// answer() and calls_to() are spelled exactly as here. `override` makes the build fail if the
	// base has no such virtual method.
	IIDCLOG_GET1(iidc_getsupportsensormode)
	IIDCLOG_GET1(iidc_getsensormode)
	IIDCLOG_SET1(iidc_setsensormode)
	IIDCLOG_GET1(iidc_getbinning)
	IIDCLOG_SET1(iidc_setbinning)
	IIDCLOG_GET1(iidc_getsupportbinning)
	IIDCLOG_GET1(iidc_getcolorcoding)
	IIDCLOG_SET1(iidc_setcolorcoding)
	IIDCLOG_GET1(iidc_getsupportdatatype)
	IIDCLOG_GET1(iidc_getsupportcolortype)
	IIDCLOG_GET1(iidc_getcolortype)
	IIDCLOG_GET1(iidc_getsupportbitsperchannel)
	IIDCLOG_GET1(iidc_getbitsperchannel)
	IIDCLOG_SET1(iidc_setbitsperchannel)
	IIDCLOG_GET1(iidc_getsupportcameracounter)
	IIDCLOG_GET1(iidc_getfooterbytes)
	IIDCLOG_GET1(iidc_getsupportfgtrigger)
	IIDCLOG_GET1(iidc_getfgtrigger)
	IIDCLOG_SET1(iidc_setfgtrigger)
	IIDCLOG_SET1(iidc_settrigpol)
	IIDCLOG_GET1(iidc_getsupport_readoutdirection)
	IIDCLOG_GET1(iidc_get_readoutdirection)
	IIDCLOG_SET1(iidc_set_readoutdirection)
	IIDCLOG_SET1(iidc_precapture)
	IIDCLOG_SET1(iidc_setframebundlemode)
	IIDCLOG_GET1(iidc_getframebundlemode)
	IIDCLOG_SET1(iidc_setacquirenumber)
	IIDCLOG_SET1(firetrigger)
	IIDCLOG_GET1(iidc_getsupporttrigpol)
	IIDCLOG_GET1(iidc_gettrigpol)
	IIDCLOG_GET1(iidc_getsupportacquiretrigger)
	IIDCLOG_GET1(iidc_getacquiretrigger)
	IIDCLOG_SET1(iidc_setacquiretrigger)
	IIDCLOG_SET1(iidc_clearacquiretrigger)
	IIDCLOG_GET1(iidc_getscanspeed)
	IIDCLOG_GET1(iidc_getscanspeedmax)
	IIDCLOG_GET1(iidc_getscanspeeddefault)
	IIDCLOG_SET1(iidc_setscanspeed)
	IIDCLOG_GET1(iidc_getsupporttimingexposure)
	IIDCLOG_GET1(iidc_gettimingexposure)
	IIDCLOG_GET1(iidc_getexposuretimecontrol)
	IIDCLOG_SET1(iidc_setexposuretimecontrol)
	IIDCLOG_GET1(iidc_getsupportimagecorrect)
	IIDCLOG_GET1(iidc_getimagecorrect)
	IIDCLOG_SET1(iidc_setimagecorrect)
	IIDCLOG_GET1(iidc_getsupportsensorcooler)
	IIDCLOG_GET1(get_numberof_tdistage)
	IIDCLOG_GET1(iidc_getsensorcoolerswitch)
	IIDCLOG_SET1(iidc_setsensorcoolerswitch)
	IIDCLOG_GET1(iidc_getsensorcoolerfan)
	IIDCLOG_SET1(iidc_setsensorcoolerfan)
	IIDCLOG_GET1(iidc_getsensorcoolerstatus)
	IIDCLOG_GET1(iidc_getcoolingmethod)
	IIDCLOG_GET1(iidc_getsupportdynamicrangemode)
	IIDCLOG_GET1(iidc_getdynamicrangemode)
	IIDCLOG_SET1(iidc_setdynamicrangemode)
	IIDCLOG_SET1(iidc_setmechanicalshutter)
	IIDCLOG_GET1(iidc_emgainwarning_statussupport)
	IIDCLOG_GET1(iidc_get_emgainwarning_status)
	IIDCLOG_GET1(iidc_get_emgainwarning_maxlevel)
	IIDCLOG_SET1(iidc_set_emgainwarning_level)
	IIDCLOG_GET1(iidc_get_emgainwarning_alarm)
	IIDCLOG_SET1(iidc_set_emgainwarning_alarm)
	IIDCLOG_GET1(iidc_get_emgainprotect_maxframes)
	IIDCLOG_SET1(iidc_set_emgainprotect_frames)
	IIDCLOG_GET1(iidc_getsupport_realemgain)
	IIDCLOG_SET1(iidc_clear_timestamp)
	IIDCLOG_SET1(iidc_clear_framestamp)
	IIDCLOG_SET1(iidc_setcapturemode)
	IIDCLOG_GET1(get_systemalive)
#undef IIDCLOG_GET1
#undef IIDCLOG_SET1

	int iidc_regread(uint64_t address, uint32_t &value) override
	{
		int scripted = 0;
		// The script is found by name alone, so one answer serves reads of any address. It is kept
		// as an int and cast back, so a word with the top bit set is scripted as a negative
		// number.
		if (const int f = note("iidc_regread", &scripted, "0x%llX", (unsigned long long)address))
			return f < 0 ? f : (value = (uint32_t)scripted, 1);
		return grabiidcusb::iidc_regread(address, value);
	}
	int iidc_regwrite(uint64_t address, uint32_t value) override
	{
		// The null value pointer means that answer() has no effect on this write; it can only be
		// made to fail. Address and word are logged in upper-case hex without padding, for example
		// "0x5140 0x3F000000", and tests compare that text literally.
		if (const int f = note("iidc_regwrite", nullptr, "0x%llX 0x%X", (unsigned long long)address, value))
			return f;
		return grabiidcusb::iidc_regwrite(address, value);
	}
	int iidc_setsubarray(int h, int v, int w, int ht) override
	{
		if (const int f = note("iidc_setsubarray", nullptr, "%d %d %d %d", h, v, w, ht))
			return f;
		return grabiidcusb::iidc_setsubarray(h, v, w, ht);
	}
	// The sub-array the camera reports: its own, or these four values
	// (hpos, vpos, hsize, vsize) once scripted.
	bool subarray_scripted = false;
	int subarray_answer[4] = {};
	int iidc_getsubarray(int &hp, int &vp, int &hs, int &vs) override
	{
		// This getter does not go through note(): it leaves no log entry, and fail() and answer()
		// do not act on it.
		if (!subarray_scripted)
			return grabiidcusb::iidc_getsubarray(hp, vp, hs, vs);
		hp = subarray_answer[0];
		vp = subarray_answer[1];
		hs = subarray_answer[2];
		vs = subarray_answer[3];
		return 1;
	}
	int iidc_getsubarrayinfo(int code, int &hmax, int &vmax, int &hp, int &vp, int &hu, int &vu) override
	{
		if (const int f = note("iidc_getsubarrayinfo", nullptr, "%d", code))
			return f;
		return grabiidcusb::iidc_getsubarrayinfo(code, hmax, vmax, hp, vp, hu, vu);
	}
	int iidc_use_multiline_binning(int h, int v, int hp, int hs, int vp, int vs) override
	{
		if (const int f = note("iidc_use_multiline_binning", nullptr, "%d %d %d %d %d %d", h, v, hp, hs, vp, vs))
			return f;
		return grabiidcusb::iidc_use_multiline_binning(h, v, hp, hs, vp, vs);
	}
	int iidc_unuse_multiline_binning() override
	{
		// With no output argument, a scripted answer is the return code itself, as for the
		// setters.
		int scripted = 0;
		if (const int f = note("iidc_unuse_multiline_binning", &scripted, "%s", ""))
			return f < 0 ? f : scripted;
		return grabiidcusb::iidc_unuse_multiline_binning();
	}
	// A feature's information (flags, min, max, step, default) and value
	// without the camera; a scripted value follows the writes.
	struct featureinfo {
		// The same record also holds the ranges of grabber properties, where the flags stay 0 and
		// are not read.
		int flags;
		double min, max, step, def;
	};
	void feature(int id, featureinfo info)
	{
		std::lock_guard<std::mutex> g(m_lock);
		m_features[id] = info;
	}
	void featurevalue(int id, double v)
	{
		// Giving a feature a value is also what keeps its later reads and writes away from the
		// camera; without an entry here they go to the grabber.
		std::lock_guard<std::mutex> g(m_lock);
		m_featurevalues[id] = v;
	}
	double featurevalue(int id) const
	{
		std::lock_guard<std::mutex> g(m_lock);
		auto it = m_featurevalues.find(id);
		// The result is -1 when no value was scripted, so a scripted -1 cannot be told from a
		// missing one.
		return it == m_featurevalues.end() ? -1 : it->second;
	}
	// A grabber property's range (min, max, step, default) and value.
	void propattr(int id, double min, double max, double step, double def)
	{
		std::lock_guard<std::mutex> g(m_lock);
		// The leading 0 fills the flags field, which get_zeloprop_attr has no output for.
		m_propattrs[id] = { 0, min, max, step, def };
	}
	void propvalue(int id, double v)
	{
		std::lock_guard<std::mutex> g(m_lock);
		m_propvalues[id] = v;
	}
	int iidc_getfeatureinfo(int id, int &flags, double &min, double &max, double &step, double &def) override
	{
		// note() takes the lock itself and the mutex is not recursive, so it has to run before the
		// block below locks again. That block ends before the base call, so an override reached
		// from there can lock in its turn.
		if (const int f = note("iidc_getfeatureinfo", nullptr, "%d", id))
			return f;
		{
			std::lock_guard<std::mutex> g(m_lock);
			auto it = m_features.find(id);
			if (it != m_features.end()) {
				flags = it->second.flags;
				min = it->second.min;
				max = it->second.max;
				step = it->second.step;
				def = it->second.def;
				return 1;
			}
		}
		return grabiidcusb::iidc_getfeatureinfo(id, flags, min, max, step, def);
	}
	int iidc_getfeaturevalue(int id, double &value) override
	{
		if (const int f = note("iidc_getfeaturevalue", nullptr, "%d", id))
			return f;
		{
			std::lock_guard<std::mutex> g(m_lock);
			auto it = m_featurevalues.find(id);
			if (it != m_featurevalues.end()) {
				value = it->second;
				return 1;
			}
		}
		return grabiidcusb::iidc_getfeaturevalue(id, value);
	}
	int iidc_setfeaturevalue(int id, double value) override
	{
		// Nine significant digits are enough to tell any two single-precision values apart, while
		// short values stay short: 0.0125 is logged as "0.0125".
		if (const int f = note("iidc_setfeaturevalue", nullptr, "%d %.9g", id, value))
			return f;
		{
			std::lock_guard<std::mutex> g(m_lock);
			auto it = m_featurevalues.find(id);
			// Only a value that was scripted before is updated here. It is stored as given,
			// without a check against the range set by feature().
			if (it != m_featurevalues.end()) {
				it->second = value;
				return 1;
			}
		}
		return grabiidcusb::iidc_setfeaturevalue(id, value);
	}
	int get_zeloprop_attr(int id, double &min, double &max, double &step, double &def) override
	{
		if (const int f = note("get_zeloprop_attr", nullptr, "0x%X", id))
			return f;
		{
			std::lock_guard<std::mutex> g(m_lock);
			// While the stage is on, it goes before any range scripted with propattr(). Target and
			// current position share one range, with step 1 and the minimum as default.
			if (stage.on && (id == 0x804010 || id == 0x804020)) {
				min = stage.min;
				max = stage.max;
				step = 1;
				def = stage.min;
				return 1;
			}
			auto it = m_propattrs.find(id);
			if (it != m_propattrs.end()) {
				min = it->second.min;
				max = it->second.max;
				step = it->second.step;
				def = it->second.def;
				return 1;
			}
		}
		return grabiidcusb::get_zeloprop_attr(id, min, max, step, def);
	}
	int get_zeloprop_value(int id, double &value) override
	{
		int scripted = 0;
		// A scripted answer is found by name, so it takes over every property id, the stage's
		// included, and can only be a whole number.
		if (const int f = note("get_zeloprop_value", &scripted, "0x%X", id))
			return f < 0 ? f : (value = scripted, 1);
		{
			std::lock_guard<std::mutex> g(m_lock);
			if (stage.on && id == 0x804020) {
				// Each reading is a step of fake time: the stage moves
				// toward its target at its speed.
				static const double per[] = { 0, 2, 5, 25 };
				// A speed outside 1 to 3 counts as 3, so the 0 at the head of the table is never
				// picked.
				const double d = per[stage.speed >= 1 && stage.speed <= 3 ? stage.speed : 3];
				// The min and max stop the stage exactly on its target. At speed 2, from 0 toward
				// 12, successive readings give 5, 10, 12 and then stay at 12. Reading therefore
				// changes state, and a loop that polls the position ends after a fixed number of
				// readings.
				stage.pos = stage.pos < stage.target ? std::min(stage.target, stage.pos + d)
								     : std::max(stage.target, stage.pos - d);
				value = stage.pos;
				return 1;
			}
			// Reading the target does not move the stage.
			if (stage.on && id == 0x804010) {
				value = stage.target;
				return 1;
			}
			auto it = m_propvalues.find(id);
			if (it != m_propvalues.end()) {
				value = it->second;
				return 1;
			}
		}
		return grabiidcusb::get_zeloprop_value(id, value);
	}
	int set_zeloprop_value(int id, double value) override
	{
		if (const int f = note("set_zeloprop_value", nullptr, "0x%X %.9g", id, value))
			return f;
		{
			std::lock_guard<std::mutex> g(m_lock);
			// A write only sets the target; the position follows on later readings. The target is
			// taken as given, since min and max serve the range query alone.
			if (stage.on && id == 0x804010) {
				stage.target = value;
				return 1;
			}
			if (stage.on && id == 0x804040) {
				// The fraction is cut off, so 2.9 becomes speed 2.
				stage.speed = (int)value;
				return 1;
			}
			// As with features, a write is kept here only if propvalue() scripted the id before;
			// otherwise it goes on to the grabber.
			auto it = m_propvalues.find(id);
			if (it != m_propvalues.end()) {
				it->second = value;
				return 1;
			}
		}
		return grabiidcusb::set_zeloprop_value(id, value);
	}
	int iidc_regpreset(uint64_t address, uint32_t value) override
	{
		if (const int f = note("iidc_regpreset", nullptr, "0x%llX 0x%X", (unsigned long long)address, value))
			return f;
		return grabiidcusb::iidc_regpreset(address, value);
	}
	int set_lutparam(GRAB_LUTPARAM &lut) override
	{
		if (const int f = note("set_lutparam", nullptr, "0x%X %d %d %d %d", (unsigned)lut.flags, lut.lo_in,
				       lut.hi_in, lut.lo_out, lut.hi_out))
			return f;
		return grabiidcusb::set_lutparam(lut);
	}
	int set_ingaas_correctioninfo(GRAB_INGAAS_CORRECTIONINFO &info) override
	{
		// At most 32 column pairs go into the log text. The casts show each entry as an unsigned
		// 16-bit number, so -1 reads 65535, and the longest pair, " 65535:65535", fits the 32-byte
		// buffer with room to spare.
		std::string entries;
		for (int i = 0; i < info.count && i < 32; i++) {
			char e[32];
			snprintf(e, sizeof e, " %u:%u", (unsigned)(uint16_t)info.columns[i], (unsigned)(uint16_t)info.second[i]);
			entries += e;
		}
		if (const int f = note("set_ingaas_correctioninfo", nullptr, "%d %d %d%s", info.size, info.kind, info.count,
				       entries.c_str()))
			return f;
		// The call ends here with success; the correction table is not passed on to the grabber,
		// so the log is the only trace of it.
		return 1;
	}
	int _setgetparam(void *param, int bytes, int kind) override
	{
		// Only the size and kind are logged, not the bytes that `param` points to.
		if (const int f = note("_setgetparam", nullptr, "%d %d", bytes, kind))
			return f;
		return grabiidcusb::_setgetparam(param, bytes, kind);
	}
	int reload_camerasettings() override
	{
		if (const int f = note("reload_camerasettings", nullptr, "%s", ""))
			return f;
		// Reports success without asking the grabber to reload anything.
		return 1;
	}
	int is_busy() override
	{
		int scripted = 0;
		// Only a scripted answer ends the call here; with a zero or negative result of note() the
		// grabber's own state is returned.
		if (note("is_busy", &scripted, "%s", "") > 0)
			return scripted;
		return grabiidcusb::is_busy();
	}
	int is_capture_ready() override
	{
		int scripted = 0;
		// The scripted value comes back separately from note()'s result, so an answer of 0 (not
		// ready) still counts as scripted and does not fall through to the grabber.
		if (const int f = note("is_capture_ready", &scripted, "%s", ""))
			return f < 0 ? f : scripted;
		return grabiidcusb::is_capture_ready();
	}

private:
	// Logs the call; answers a scripted failure (negative), 1 with a
	// scripted value in `value`, or 0 to go on to the camera.
	int note(const char *name, int *value, const char *format, ...) __attribute__((format(printf, 4, 5)))
	{
		// Longer argument texts are cut to 255 characters; this limits only what the log shows,
		// not the call itself.
		char args[256];
		va_list ap;
		va_start(ap, format);
		vsnprintf(args, sizeof args, format, ap);
		va_end(ap);
		std::lock_guard<std::mutex> g(m_lock);
		// The call is logged before the scripts are looked at, so calls that are made to fail are
		// counted too.
		m_calls.push_back(args[0] != '\0' ? std::string(name) + " " + args : std::string(name));
		auto f = m_failures.find(name);
		// A failure goes before an answer. After fail(name, -5, 2) two calls return -5; the count
		// is then 0, the entry is passed over, and the third call gets the scripted answer or goes
		// to the camera. A count of -1 is never lowered, so it lasts until forget() or another
		// fail().
		if (f != m_failures.end() && f->second.count != 0) {
			if (f->second.count > 0)
				f->second.count--;
			return f->second.code;
		}
		auto a = m_answers.find(name);
		if (a != m_answers.end() && value != nullptr) {
			*value = a->second;
			return 1;
		}
		return 0;
	}

public:
	// A back-focus stage behind the grabber's stage ids (0x804010 target,
	// 0x804020 current, 0x804040 speed 1-3), moving toward its target by
	// 2, 5 or 25 units at each reading of its position.
	struct stagemodel {
		// Off by default, so the stage ids are treated like any other property until a test
		// switches the model on.
		bool on = false;
		double min = 0, max = 1000, pos = 0, target = 0;
		int speed = 3;
	} stage;
	double stage_position()
	{
		// Looks at the position without moving the stage, unlike a reading through
		// get_zeloprop_value().
		std::lock_guard<std::mutex> g(m_lock);
		return stage.pos;
	}

private:
	struct failure {
		int code;
		int count;
	};
	// Guards the log and the script maps, and the stage where the methods here use it. It is
	// mutable so that const readers such as calls() can lock it.
	mutable std::mutex m_lock;
	std::vector<std::string> m_calls;
	std::map<std::string, failure> m_failures;
	std::map<std::string, int> m_answers;
	std::map<int, featureinfo> m_features;
	std::map<int, double> m_featurevalues;
	std::map<int, featureinfo> m_propattrs;
	std::map<int, double> m_propvalues;
};

// The device side of a view: records the events it is sent.
using recordingdevice = zelotest::recordingdevice;

// The USB view with access to what its tests look at.
class testview : public viewiidcusb
{
public:
	using viewiidc::check_status_writable;
	using viewiidc::prop;
	using viewiidc::array_element;
	using viewiidc::viewcopy;
	using viewiidcusb::now;
	// Word 0 holds the value bits and word 1 the attribute bits; the mask keeps any argument
	// within the two.
	uint32_t groupupdate(int word) const { return m_groupupdate[word & 1]; }
	void set_groupupdate(uint32_t values, uint32_t attributes)
	{
		m_groupupdate[0] = values;
		m_groupupdate[1] = attributes;
	}
	int opening() const { return m_opening; }
	void set_opening(int on) { m_opening = on; }
	timestamp *stamps() const { return m_timestamp; }
	int alloc_stampring(int n) { return alloc_internalstamparray(n); }
	// The index is a slot of the ring, not a frame number, and is not checked: with a ring of 8,
	// frame 11 is found at slot 11 % 8 = 3.
	int32_t ring_framestamp(int i) const { return m_ring_framestamp[i]; }
	int32_t ring_camerastamp(int i) const { return m_ring_word2[i]; }
	int datatype() const { return m_datatype; }
	int32_t calib_state() const { return m_calib_state; }
	const double *directgainlist() const { return m_directgainlist; }
	void set_directgain(const double *map, int count)
	{
		// Only the pointer is stored, so the map must stay alive for as long as the view may use
		// it.
		m_directgainlist = map;
		m_directgaincount = count;
	}
	int directgaincount() const { return m_directgaincount; }
	void set_calib_state(int32_t state) { m_calib_state = state; }
	const VIEW_DIMENSION &dimension() const { return m_dimension; }
	using viewiidc::property2fgtrigger;
	using viewiidc::iidc_setfgtrigger;
	using viewiidc::setup_sequentialtrigger;
	using viewgrab::send;
	int softstart_pending() const { return m_softstart_pending; }
	void set_callback(callback_fromview *cb) { m_callback = cb; }
	int softstart_count() const { return m_softstart_count; }
	// Bytes the copy writes into a frame the capture delivers.
	void set_copy_framebytes(int bytes) { m_copy_framebytes = bytes; }
	// Sequential-trigger registers of the view, kept here (on: answers
	// them; the calls are noted in seqlog).
	bool sequential = false;
	double seq_onoff = 1;
	std::vector<std::string> seqlog;
	int iidc_getsequentialtrigger_onoff(double &v) override
	{
		if (!sequential)
			return viewiidcusb::iidc_getsequentialtrigger_onoff(v);
		v = seq_onoff;
		return 1;
	}
	int iidc_setsequentialtrigger_onoff(double v) override
	{
		if (!sequential)
			return viewiidcusb::iidc_setsequentialtrigger_onoff(v);
		// The value is logged as a whole number but stored in full, so the getter above returns
		// exactly what was written.
		seqlog.push_back("onoff " + std::to_string((int)v));
		seq_onoff = v;
		return 1;
	}
	int iidc_setsequentialtrigger_startindex(double i) override
	{
		if (!sequential)
			return viewiidcusb::iidc_setsequentialtrigger_startindex(i);
		// The index is only logged; there is no getter here that would return it.
		seqlog.push_back("start " + std::to_string((int)i));
		return 1;
	}
	// The camera's own footer that a footer format 3 appends (bytes).
	int appended = -1;
	int get_append_footerinfo(int &footer, int &offset) override
	{
		// A negative size means not scripted and asks the real view. 0 is a scripted size of its
		// own: a footer of no bytes.
		if (appended < 0)
			return viewiidcusb::get_append_footerinfo(footer, offset);
		footer = appended;
		offset = 0;
		return 1;
	}
};

// A simulated camera, the logging grabber on it and a USB view over both.
struct rig
{
	// Google Test's fatal assertions cannot be used in a constructor, so results are kept in
	// grabberok and viewok, and each test checks them itself. Registers that must be in place
	// during initialization belong in `config`; camera.set() comes too late for that.
	explicit rig(const iidcsim_config &config, std::function<void(CAMERA_REGPARAM &)> settings = nullptr,
		     bool initgrabber = true)
		: camera(config)
	{
		// One record describes the camera to both the grabber and the transport, so the two agree
		// on its identity.
		const tagLIBUSBINFO rec = iidctest::record_of(config);
		grabber.reset(new grabiidclog(rec, new iidctest::simtransport(camera, rec)));
		grabberok = initgrabber ? grabber->initialize("") : 0;
		view.reset(new testview());
		viewok = view->initialize(grabber.get(), nullptr);
		CAMERA_REGPARAM rp;
		// The parameters are cleared first, so `settings` only has to name the ones that differ.
		clear_camera_regparam(rp);
		if (settings)
			settings(rp);
		// The second stage runs only if the first succeeded, and its result replaces viewok; a
		// value above 0 therefore means that both passed.
		if (viewok > 0)
			viewok = view->initialize_iidcusb(rp);
	}
	~rig()
	{
		// The view is closed and destroyed while the grabber still exists, because it was given a
		// plain pointer to it.
		if (opened)
			view->close(1);
		view.reset();
		grabber.reset();
	}
	rig(const rig &) = delete;
	rig &operator=(const rig &) = delete;

	int open()
	{
		const int r = view->open(nullptr);
		// An open that returns an error may still leave the view opened, and then the destructor
		// has to close it as well.
		opened = r >= 0 || view->is_opened();
		return r;
	}
	zelo_property *p(int id) { return view->prop(id); }
	// Element n of an array property by its first id.
	zelo_property *element(int firstid, int n) { return view->array_element(firstid, n); }
	// Sets a property's value directly (and makes it readable).
	void put(int id, double value)
	{
		zelo_property *q = p(id);
		// A fatal assertion in a helper leaves only the helper: the test is marked as failed but
		// goes on after the call.
		ASSERT_NE(nullptr, q) << std::hex << id;
		q->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_EFFECTIVE);
		q->set_value(value, 0, 1);
	}
	// As put, and the value becomes the user's last value too.
	void choose(int id, double value)
	{
		put(id, value);
		p(id)->set_userset_lastvalue(value, 1);
	}
	// The application's write through the property engine.
	int write(int id, double value) { return view->set_propertyvalue(id, value, 0, 0); }

	// Declared first, so the camera is built before the grabber whose transport uses it and is
	// destroyed after it.
	iidcsim camera;
	std::unique_ptr<grabiidclog> grabber;
	std::unique_ptr<testview> view;
	int grabberok = 0;
	int viewok = 0;
	bool opened = false;
};

// A camera of the given model and version ("d.dd" or "d.dd.L") on a small
// sensor.
inline iidcsim_config camera_of(const std::string &model, const char *version = "1.00", int width = 64, int height = 16)
{
	iidcsim_config c;
	c.model = model;
	c.width = width;
	c.height = height;
	// These defaults stand for any part the text does not supply: "1.1" gives b = 1 and leaves d
	// at 0.
	unsigned a = 1, b = 0, d = 0;
	char letter = 0;
	// The width of 1 in %1u splits the two decimals into separate digits, so "4.10" is read as 4,
	// 1 and 0.
	sscanf(version, "%u.%1u%1u.%c", &a, &b, &d, &letter);
	// Each part takes one hex digit: "4.10" gives 0x4100, "1.01" gives 0x1010 and "2.00.B" gives
	// 0x2002. The main number must stay below 16, and the letters A to O fit the last digit as 1
	// to 15, with 0 for no letter.
	c.bcddevice = (uint16_t)(a << 12 | b << 8 | d << 4 | (letter ? (uint16_t)(letter - 'A' + 1) : 0));
	return c;
}

} // namespace iidcviewtest
