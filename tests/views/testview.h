// A view over the view base with a scripted camera: the capture status, the
// values a volatile inquiry returns and write failures are set by the test;
// accepted writes are stored on the property the way a family view stores
// what the camera took.
#pragma once

#include <map>
#include <vector>

#include "property.h"
#include "viewbase.h"
#include "zeloerr.h"

// Runs the property engine of the view base against a camera that exists only as fields. Helpers
// grant attributes, ranges and modes to working properties, and the engine's public calls then
// come back into the overridden hooks, which consult status, inquired and failing and log into
// written and inquiries. A test can therefore tell a refusal made by the engine, which leaves
// written empty, from a write that got through. The tests set up their properties first, then call
// setup_default_propertyvalues, then read and write. Capture and copy overrides are mostly fixed
// answers.
class testview : public viewbase
{
public:
	testview() { initialize_all_prop(); }

	// Grants a property the attributes a family view would.
	zelo_property *expose(int slot, int attribute = ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE)
	{
		// The entry is used unchecked, so the slot must be one that initialize_all_prop filled.
		// Attributes are only added here; a test that wants a read-only property removes the
		// writable bit afterwards.
		zelo_property *p = m_workprop[slot];
		p->add_attribute(attribute);
		return p;
	}
	zelo_property *expose_range(int slot, double min, double max, double step, double value)
	{
		zelo_property *p = expose(slot);
		p->support_range(min, max, step);
		p->set_value(value);
		return p;
	}
	zelo_property *expose_modes(int slot, std::vector<int> modes, double value)
	{
		zelo_property *p = expose(slot);
		p->support_modearray(modes.data(), (int)modes.size());
		p->set_value(value);
		return p;
	}
	zelo_property *work(int slot) { return m_workprop[slot]; }
	zelo_property *base(int slot) { return m_baseprop[slot]; }
	void set_capability_datatype(uint32_t bits) { m_capability_datatype = bits; }
	void set_model(const char *model, const char *version)
	{
		m_idstr[IDSTR_MODEL] = model;
		m_idstr[IDSTR_CAMERAVERSION] = version;
	}
	const char *seriesname() const { return m_idstr[IDSTR_CAMERA_SERIESNAME]; }
	uint8_t specflags() const { return m_cameraspec; }
	const int32_t *recproplist() const { return m_recproplist; }
	void set_emgainlist(const double *values, int count)
	{
		// Only the pointer is kept, so the caller's array has to outlive every query that uses the
		// gain list.
		m_emgainlist = values;
		m_emgaincount = count;
	}
	// These masks are merged into what queryupdate reports: with binning at 0x400, a BINNING write
	// answers 0x483, which is 0x400 with 0x83.
	void set_updatemasks(int readoutspeed, int sensormode, int binning, int h, int v)
	{
		m_updatemask_readoutspeed = readoutspeed;
		m_updatemask_sensormode = sensormode;
		m_updatemask_binning = binning;
		m_updatemask_hsubarray = h;
		m_updatemask_vsubarray = v;
	}
	void set_views_per_frame(int n) { m_dimension.views_per_frame = n; }
	// Reserves views + 1 consecutive entries, copy 0 and one for each view. With 2 views on a
	// fresh object they are 0, 1 and 2, and the next call starts at 3.
	void make_multiview(int slot, int views, int dependent)
	{
		zelo_property *p = m_workprop[slot];
		p->set_multiprop_index(next_multiprop);
		p->set_multiprop_viewinfo(views, dependent);
		for (int v = 0; v <= views; v++) {
			new_multiprop(m_multiprop[next_multiprop + v], p);
			// Each copy carries the index of the block's first entry, not its own, so the block
			// can be located from whichever copy is at hand.
			m_multiprop[next_multiprop + v]->set_multiprop_index(next_multiprop);
		}
		next_multiprop += views + 1;
	}
	// Valid only after make_multiview on the same slot, with v from 0 to its number of views.
	zelo_property *viewcopy(int slot, int v) { return m_multiprop[m_workprop[slot]->get_multiprop_index() + v]; }
	void set_packedmono12(int on) { packedmono12 = on; }
	void set_datatype_raw(int t) { m_datatype = t; }

	// Scripted camera.
	int status = ZELOCAP_STATUS_STABLE;
	std::map<int, double> inquired; // id -> value the camera reports
	std::map<int, int> failing; // id -> code a write answers
	std::vector<int> written; // ids written through the hook, in order
	int inquiries = 0;
	int reflect_result = 1; // answer of the readout-area reflection
	int enters = 0, leaves = 0;
	int packedmono12 = 0;
	int next_multiprop = 0;

	int on_set_propertyvalue(zelo_property *prop, int id, double value) override
	{
		// Keyed by the property's own id, because the id argument may also carry channel, view or
		// ratio bits.
		const int key = prop->get_id();
		auto f = failing.find(key);
		// A scripted failure leaves before the log and the store, so written and the property's
		// value stay as they were.
		if (f != failing.end())
			return f->second;
		written.push_back(key);
		int r = viewbase::on_set_propertyvalue(prop, id, value);
		// The top bit makes the id negative and marks a ratio; the low four bits are the channel.
		// 0x801F0111 thus sets the ratio of channel 1.
		if (id < 0)
			prop->set_ratio(value, id & 0xF);
		else
			prop->set_value(value, id & 0xF);
		return r;
	}
	int on_inquire_propertyvalue(zelo_property *prop, int) override
	{
		inquiries++;
		auto i = inquired.find(prop->get_id());
		// An id without a script keeps its present value, yet the inquiry is still counted and
		// succeeds.
		if (i != inquired.end())
			prop->set_value(i->second, 0, 1);
		return 1;
	}
	int getvalue_status(int &s, int) override
	{
		s = status;
		return 1;
	}
	// The running count doubles as the answer, so it is positive from the first call on.
	int enter_setvalue_triggermode() override { return ++enters; }
	int leave_setvalue_triggermode() override { return ++leaves; }
	int is_support_pixeltype_packedmono12() override { return packedmono12; }
	int reflect_propertyvalue_readoutarea() override { return reflect_result; }

	// No frame path in these tests.
	int attachbuffer(void **, int, int) override { return ZELOERR_NOTSUPPORT; }
	int releasebuffer() override { return 1; }
	int captureex(int frames) override { return viewbase::captureex(frames); }
	int bufrecord() override { return viewbase::bufrecord(); }
	int idle() override { return 1; }
	int wait_idle(int) override { return 1; }
	// Derived from the same scripted status as getvalue_status, so the two cannot disagree.
	int is_busy() override { return status == ZELOCAP_STATUS_BUSY; }
	int is_grabber_captureready() override { return 0; }
	int is_grabber_excluded() override { return 0; }
	int wait_until_recover_trigger() override { return viewbase::wait_until_recover_trigger(); }
	int firetrigger(int type, int index) override { return viewbase::firetrigger(type, index); }
	double get_estimated_bufferfilled() override { return 0; }
	int getvalue_framecount(int &count) override
	{
		// The count is cleared even though the call answers an error.
		count = 0;
		return ZELOERR_NOTREADY;
	}
	// Goes through the engine as an internal write to READOUT SPEED, so it leaves no user-set
	// value behind.
	int setvalue_scanspeed(int speed) override { return set_propertyvalue(0x400110, speed, 0, 1); }
	int update_capabilities() override { return 1; }
	int get_subarray_areaunit(GRABAREAUNIT &, int &, int &) override { return ZELOERR_NOTSUPPORT; }
	int reconfirm_support_streamtype(int) override { return 1; }
	int is_enable_bufproctype(int) override { return 0; }
	int get_highcontrast_param(int &, double *&, int &, int &) override { return 0; }
	void *append_copyframe(int &) override { return nullptr; }
	int append_copyframedirect(void *, void *) override { return 0; }
	int append_copyframemultilock() override { return 0; }
	int wait_copyframe() override { return 0; }
	int copy_frame() override { return 0; }
	int do_copy_frame_direct(void *, void *) override { return 0; }
	int do_copy_frame_multilock() override { return 0; }
	int notify_frame_arrived(int &) override { return 0; }
	int do_rec_bufframe(int) override { return 0; }
	int do_copy_frame(void *, int, int, int) override { return 0; }
	int process_copied_frame(void *) override { return 0; }
	int do_confirm_frame(int, int) override { return 0; }
	int abandon_copy_frame(int) override { return 0; }
	int get_next_frameindex(int &, int &) override { return 0; }
	int on_stop_capture(int) override { return 1; }
	int set_syncmode(int) override { return 1; }
	int get_syncmode() override { return 0; }
};
