// A TAVO camera for the readout-area writers' tests: a simulated camera
// whose scan-mode type, commands and window properties the test sets, on
// a view whose busy state and grabber readiness the test chooses and a
// timing object whose exposure conversions it sets.
#pragma once

#include <initializer_list>

#include "TAVOCMD_setupvocab.h"
#include "timingcamera.h"

namespace tavotest {

// The grabber answering the readiness the test gives.
struct readoutgrabber : testgrabber
{
	using testgrabber::testgrabber;
	int ready = ZELOERR_NOTREADY;
	int is_capture_ready() override { return ready; }
};

struct readoutview : probeview
{
	uint32_t marked(int word) const { return m_groupupdate[word & 1]; }
	void clear_marks() { m_groupupdate[0] = m_groupupdate[1] = 0; }
	void keep_exposure(int on) { m_keepexposure_disabled = on ? 0 : 1; }
	// Opened with its defaults set up (nothing counts while opening).
	void opened() { m_opening = 0; }
};

struct readoutcamera : camera
{
	readoutview *view = nullptr;
	std::unique_ptr<viewtavo> owner;
	readoutgrabber *grab = nullptr;
	testtiming *timing = nullptr;

	// `file` names the model file (default: the model); `lines` adds
	// model file lines (commands the camera answers).
	explicit readoutcamera(const char *model = "K4199-95-12HR", const char *version = "1.03.60",
			       const char *file = nullptr, std::initializer_list<const char *> lines = {})
		: camera(file != nullptr ? file : model)
	{
		grab = new readoutgrabber(settings.get(), 0, tree.etc() + "modules/");
		grabber.reset(grab);
		sim().set_baud(9600);
		for (const char *line : { "value SPX 1", "value SMD N", "value SSM N", "value SHB 1", "value SVB 1",
					  "value HLN 600", "value NMD N", "value FBL 1", "value SHT 1", "value SRD F",
					  "value SRM N", "value IPR F" })
			sim().add_line(line);
		for (const char *line : lines)
			sim().add_line(line);
		view = new readoutview;
		owner = make(model, version, 0, nullptr, view);
		EXPECT_TRUE(owner != nullptr);
		if (owner == nullptr)
			return;
		timing = new testtiming;
		delete t().timinginfo;
		t().timinginfo = timing;
		view->keep_exposure(1);
		setupvocab::list(t().SPX, { 1, 2, 4, 8 });
		t().SPX.set_value(1);
		setupvocab::letters(t().SMD, "NSABIW");
		t().SMD.set_value('N');
		t().HLN.support_range(100, 5000, 1, 600);
		t().HLN.set_value(600);
		for (cmd_long *b : { &t().SHB, &t().SVB }) {
			b->support_range(1, 8, 1, 1);
			b->set_value(1);
		}
		t().horzrule = t().vertrule = 0;
		t().set_fbl_when_ready(0);
		// The window and binning properties, readable and writable.
		writable(ZELO_IDPROP_BINNING, { 1, 2, 4, 8, 102, 104, 108 }, 1);
		writable(ZELO_IDPROP_BINNINGINDEPENDENT, { 1, 2 }, 1);
		writable(ZELO_IDPROP_BINNINGHORZ, { 1, 2, 4 }, 1);
		writable(ZELO_IDPROP_BINNINGVERT, { 1, 2, 4 }, 1);
		writable(ZELO_IDPROP_SUBARRAYMODE, { 1, 2 }, 1);
		writable(ZELO_IDPROP_DIGITALBINNINGHORZ, { 1, 2, 3, 4 }, 1);
		ranged(ZELO_IDPROP_SUBARRAYHPOS, 0, t().sensorwidth - 8, 0, 0);
		ranged(ZELO_IDPROP_SUBARRAYHSIZE, 8, t().sensorwidth, t().sensorwidth, t().sensorwidth);
		ranged(ZELO_IDPROP_SUBARRAYVPOS, 0, t().sensorheight - 8, 0, 0);
		ranged(ZELO_IDPROP_SUBARRAYVSIZE, 8, t().sensorheight, t().sensorheight, t().sensorheight);
		grab->calls.clear();
		sim().clear_transcript();
		view->clear_marks();
	}

	TAVO_COMMAND &t() { return view->get_tavocmd(); }
	zelo_property *p(int id)
	{
		zelo_property *q = view->get_work_property(id);
		EXPECT_TRUE(q != nullptr) << std::hex << id;
		return q;
	}
	zelo_property *writable(int id, std::vector<int> values, double value)
	{
		zelo_property *q = p(id);
		q->set_attribute(0x30000);
		q->reset_support();
		q->support_modearray(values.data(), (int)values.size());
		q->set_value(value);
		return q;
	}
	zelo_property *ranged(int id, int min, int max, int valuedefault, double value)
	{
		zelo_property *q = p(id);
		q->set_attribute(0x30000);
		q->support_range(min, max, 1);
		q->set_valuedefault(valuedefault);
		q->set_value(value);
		return q;
	}
	// The write as the property engine hands it to the group.
	int write(int id, double value, int view_index = 0)
	{
		return view->set_propertyvalue_readoutarea(p(id), view_index << 24, value);
	}
	std::vector<std::string> texts() { return sim().texts(); }
	void clear() { sim().clear_transcript(); }
};

} // namespace tavotest
