// A TAVO camera for the view tests: the simulated grabber run in process
// (the class libgrabsim.so serves) with the simulated TAVO camera on its
// serial line, and the view the detection makes for it, on a clock of the
// test so that retries and waits take no real time.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string.h>
#include <vector>

#include "apitree.h"
#include "camera_regparam.h"
#include "fakedevice.h"
#include "graberr.h"
#include "grabsim.h"
#include "property.h"
#include "qRegistry.h"
#include "tavocmd_fixture.h"
#include "tavosim.h"
#include "viewtavo.h"

namespace tavotest {

inline std::string model_file(const std::string &name)
{
	return std::string(TAVOSIM_CAMERAS) + "/" + name + ".model";
}

// A property a test reads and writes: readable and writable, offering
// `values`, holding `value`, with `last` (else `value`) as the user's last
// value.
inline zelo_property *offer_modes(viewtavo &view, int id, double value, const std::vector<int> &values,
				  double last = -1)
{
	zelo_property *p = view.get_work_property(id);
	EXPECT_TRUE(p != nullptr) << std::hex << id;
	if (p == nullptr)
		return nullptr;
	p->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	p->support_modearray(values.data(), (int)values.size());
	p->set_value(value);
	p->set_userset_lastvalue(last >= 0 ? last : value, 1);
	return p;
}

// The grabber's feature record as the view fills it for a named value.
struct featurerecord {
	uint32_t control;
	uint32_t reserved;
	const char *name;
	int32_t value;
};

// The simulated grabber with hooks the tests look at: what it is told and
// what it answers beside the simulated grabber's own.
class testgrabber : public grabsim
{
public:
	using grabsim::grabsim;
	int opens = 0;
	int slavetype = 0;
	std::set<int32_t> refused_streamtypes;	// support_streamtype answers `refusal` for these
	int refusal = -1;			// a grabber's refusal (0 or an error code)
	std::vector<int32_t> asked_streamtypes;
	std::map<std::string, int32_t> features;	// setget_feature answers (absent: refused)
	// Runs once the camera answered a text (the text as sent): a test puts
	// there what the grabber's threads may do during the exchange.
	std::function<void(const std::string &)> after_text;
	// Serial ports the grabber has and the one the camera is on: the
	// others time out.
	int ports = 1;
	int cameraport = 0;
	int portindex = 0;
	std::vector<int> portsasked;
	int set_commportindex(int value) override
	{
		portsasked.push_back(value);
		if (value < 0 || value >= ports)
			return 0;
		portindex = value;
		return 1;
	}
	int sendrecvcomm(const char *command, char *reply, int bytes) override
	{
		if (portindex != cameraport) {
			if (reply != nullptr && bytes > 0)
				reply[0] = '\0';
			return graberr::timeout;
		}
		const int r = grabsim::sendrecvcomm(command, reply, bytes);
		if (after_text && command != nullptr)
			after_text(command);
		return r;
	}
	int genicam_act = -1;			// "CmdAttr_ACT"; negative: refused
	std::string genicam_asked;
	GRABLINEUNIT lineanswer = { 0, 0, 0, 0 };	// inquiry_grablineunit answers when max > 0
	GRABLINEUNIT lineasked = { 0, 0, 0, 0 };
	int triggerperiod_support = 1;
	bool area_identity = false;		// the grab area unit and area answered as asked
	int orientation = 0;			// support_outputdata_orientation's flags
	int lutbits = -1;			// support_lutinfo's depth; negative: refused
	std::vector<std::string> calls;		// the settings the view gave, in order
	int open() override
	{
		opens++;
		return grabsim::open();
	}
	int get_slave_type() override { return slavetype; }
	int support_streamtype(streamtype st) override
	{
		asked_streamtypes.push_back(st.value);
		return refused_streamtypes.count(st.value) ? refusal : 1;
	}
	int setget_feature(_GRAB_FEATURE &value) override
	{
		featurerecord r;
		memcpy(&r, &value, sizeof(r));
		auto it = features.find(r.name != nullptr ? r.name : "");
		if (it == features.end())
			return -1;
		r.value = it->second;
		memcpy(&value, &r, sizeof(r));
		return 1;
	}
	int get_genicamfeature_value(GENICAMFEATURE_VALUE &value) override
	{
		genicam_asked.assign((const char *)value.data, strnlen((const char *)value.data, sizeof(value.data)));
		if (genicam_act < 0)
			return -1;
		memcpy(value.data, &genicam_act, sizeof(genicam_act));
		return 1;
	}
	int inquiry_grablineunit(GRABLINEUNIT &value) override
	{
		lineasked = value;
		if (lineanswer.max <= 0)
			return 0;
		value.min = lineanswer.min;
		value.max = lineanswer.max;
		value.step = lineanswer.step;
		return 1;
	}
	int is_support_triggerperiod() override { return triggerperiod_support; }
	int inquiry_grabareaunit(GRABAREAUNIT &value) override
	{
		return area_identity ? 1 : grabsim::inquiry_grabareaunit(value);
	}
	int inquiry_grabarea(GRABAREA &value) override
	{
		return area_identity ? 1 : grabsim::inquiry_grabarea(value);
	}
	int support_outputdata_orientation(int &value) override
	{
		value = orientation;
		return 1;
	}
	int support_lutinfo(int &value) override
	{
		if (lutbits < 0)
			return -1;
		value = lutbits;
		return 1;
	}
	void note(const std::string &text) { calls.push_back(text); }
	int set_cc2_on_grabber(int v) override { note("cc2 " + std::to_string(v)); return 1; }
	int set_cc3_on_grabber(int v) override { note("cc3 " + std::to_string(v)); return 1; }
	int set_triggerpolarity(int v) override { note("polarity " + std::to_string(v)); return 1; }
	int set_triggerinterval(double v) override { note("interval " + std::to_string(v)); return 1; }
	int set_interfacetrigger(int v) override { note("interfacetrigger " + std::to_string(v)); return 1; }
	int gige_setup_pipelineevent(int v) override { note("pipelineevent " + std::to_string(v)); return 1; }
	// The trigger calls the trigger group makes.
	int set_triggerperiod(double v) override
	{
		note("period " + std::to_string(v));
		return grabsim::set_triggerperiod(v);
	}
	int firetrigger(int v) override
	{
		note("fire " + std::to_string(v));
		return grabsim::firetrigger(v);
	}
	int suspend_capture(int v) override
	{
		note("suspend " + std::to_string(v));
		return grabsim::suspend_capture(v);
	}
	int resume_capture() override
	{
		note("resume");
		return grabsim::resume_capture();
	}
	// The capture stops the grabber's side made.
	int aborts = 0;
	int on_abort_capture() override
	{
		aborts++;
		return grabsim::on_abort_capture();
	}
};

// A view whose busy state the test sets and whose trigger-mode settings it
// records.
class probeview : public viewtavo
{
public:
	int busy = 0;
	std::vector<int> triggermodes;
	int is_busy() override { return busy; }
	int setvalue_triggermode(int mode) override
	{
		triggermodes.push_back(mode);
		return 1;
	}
};

struct camera
{
	zelotest::ApiTree tree{ "tavoview" };
	std::string conf;
	std::unique_ptr<qRegistry> settings;
	std::unique_ptr<testgrabber> grabber;
	testclock clock;
	CAMERA_REGPARAM regparam;

	// `model` names a file of tests/sim/tavo/cameras/ (or is empty: no
	// model file); `keys` adds settings of the grabber.
	// grabspec0 is the first word of the grabber's GRABSPEC record: the grabber
	// kinds (the default serves every model of the camera files; its low
	// bits make a line that the detection asks only at 9600 baud).
	explicit camera(const std::string &model, const std::string &keys = std::string(), unsigned grabspec0 = 0x202403)
	{
		std::string text = keys + "serial.camera tavo\nserial.recoverytime 0\ngrabspec.0 " +
				   std::to_string(grabspec0) + "\n";
		if (!model.empty())
			text += "tavo.model " + model_file(model) + "\n";
		conf = tree.writeEtc("modules/grabsim.conf", text);
		settings.reset(new qRegistry(conf.c_str(), 0));
		grabber.reset(new testgrabber(settings.get(), 0, tree.etc() + "modules/"));
		clear_camera_regparam(regparam);
		clock.record = true;
	}

	tavosim &sim() { return *static_cast<tavosim *>(grabber->get_serialcam()); }

	// A letter command of the view offering `offered` (beside what it
	// offered before) and holding `holds`.
	static void letters(cmd_char &c, const char *offered, char holds)
	{
		c.support(offered);
		c.set_value(holds);
	}
	// A count command of the view offering `lo` to `hi` in steps of 1 (its
	// default `lo`) and holding `value`.
	static void ranged(cmd_long &c, int lo, int hi, int value)
	{
		c.support_range(lo, hi, 1, lo);
		c.set_value(value);
	}

	// A section of the registry beside the grabber's settings.
	void section(const std::string &name, const std::string &text)
	{
		tree.writeEtc("modules/grabsim.conf" + name, text);
	}

	// The detection and the view; null when it makes none.
	std::unique_ptr<viewtavo> detect()
	{
		std::unique_ptr<viewtavo> view(query_and_new_viewtavo(conf.c_str(), regparam, grabber.get(), nullptr));
		if (view)
			view->get_tavocmd().set_clock(&clock);
		return view;
	}

	// A view bound to the grabber without detection, for a model and
	// version of the model table.
	// `prepare` runs on the new view before its initialisation (the model
	// state a setup of a later family would give).
	std::unique_ptr<viewtavo> make(const char *model, const char *version, int viewflags_or = 0,
				       const std::function<void(viewtavo &)> &prepare = nullptr,
				       viewtavo *fresh = nullptr)
	{
		VIEWSTRINGINFO info = {};
		snprintf(info.model, sizeof(info.model), "%s", model);
		snprintf(info.version, sizeof(info.version), "%s", version);
		CAMERAMODEL code = 0;
		int flags = 0;
		if (!get_tavotype(model, version, code, flags))
			return nullptr;
		info.cameramodel = code;
		info.viewflags = flags | viewflags_or;
		return make(info, prepare, fresh);
	}

	std::unique_ptr<viewtavo> make(const VIEWSTRINGINFO &info, const std::function<void(viewtavo &)> &prepare = nullptr,
				       viewtavo *fresh = nullptr)
	{
		std::unique_ptr<viewtavo> view(fresh != nullptr ? fresh : new viewtavo);
		view->get_tavocmd().set_clock(&clock);
		if (prepare)
			prepare(*view);
		if (!view->initialize(grabber.get(), nullptr) || !view->initialize_tavo(regparam, info, nullptr))
			return nullptr;
		return view;
	}
};

} // namespace tavotest
