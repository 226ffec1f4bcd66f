// A grabber-backed view for the extension tests, over a grabber that records
// what reaches its GenICam and network-settings operations.
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "grabimpl.h"
#include "property.h"
#include "viewgrab.h"
#include "zeloerr.h"

// Stands in for the hardware side of a view, so tests can script what the grabber and camera
// answer and read back what the view asked of them. The grabber logs its GenICam and network
// operations and fails the one whose position in the log was chosen beforehand. The view on top
// opens up protected state and property slots, and answers its family hooks from plain fields. A
// test fills the scripted fields, binds the grabber, exposes the properties it needs, and then
// calls the view and compares logs and values.
class netgrabber : public grabimpl
{
public:
	std::vector<std::string> calls; // operations in the order they came
	std::vector<std::vector<uint8_t>> records; // GenICam records as handed over
	int result = 1;
	// The default of -1 matches no call, as the first one has index 0.
	int failing_call = -1; // index of the call that fails with `result`
	int dhcp = 1, persistent = 0;
	uint8_t address[4] = { 10, 0, 0, 5 };
	std::vector<uint8_t> reply; // bytes written over the fresh record

	int get_allocated_framecount() override { return 0; }
	uint32_t outword = 0; // stream word the grabber delivers
	int get_grabout_streamtype(streamtype &st) override
	{
		st = streamtype((streamtype_value)outword);
		return 1;
	}
	GRABSPEC spec = {};
	int get_grabspec(GRABSPEC *s, int) override
	{
		*s = spec;
		return 1;
	}

	// The name is logged before the outcome is chosen, so a failing call still shows in the log.
	// With failing_call at 1, the second call answers `result` and the others answer 1. Clearing
	// `calls` starts the index at 0 again.
	int answer(const char *what)
	{
		calls.push_back(what);
		return (int)calls.size() - 1 == failing_call ? result : 1;
	}
	int keep(const char *what, void *rec)
	{
		const uint8_t *p = (const uint8_t *)rec;
		int32_t size;
		// The first four bytes of a record are its size, and that decides how much is copied. The
		// copy is taken before the reply lands, so `records` shows the request and not the answer.
		memcpy(&size, p, 4);
		records.emplace_back(p, p + size);
		// Bounded by both lengths: a 376-byte reply into a 276-byte record stops after 276 bytes.
		for (size_t i = 0; i < reply.size() && i < (size_t)size; i++)
			((uint8_t *)rec)[i] = reply[i];
		// The reply has been written by now even if this call is the one scripted to fail.
		return answer(what);
	}
	int set_genicam_feature_value(GICParamHdr *r) override { return keep("setvalue", r); }
	int get_genicam_feature_value(GICParamHdr *r) override { return keep("getvalue", r); }
	int get_genicam_feature_attribute(GICAttrHdr *r) override { return keep("getattr", r); }
	int gige_set_persistentipaddress(uint8_t *) override { return answer("setaddress"); }
	int gige_get_persistentipaddress(uint8_t *v) override
	{
		// The address is filled in whatever the answer; the mask and gateway readers leave their
		// output untouched.
		memcpy(v, address, 4);
		return answer("getaddress");
	}
	int gige_set_persistentsubnetmask(uint8_t *) override { return answer("setmask"); }
	int gige_get_persistentsubnetmask(uint8_t *) override { return answer("getmask"); }
	int gige_set_persistentgateway(uint8_t *) override { return answer("setgateway"); }
	int gige_get_persistentgateway(uint8_t *) override { return answer("getgateway"); }
	int gige_set_persistentenableflag(int on) override { return answer(on ? "persistent on" : "persistent off"); }
	int gige_get_persistentenableflag(int &v) override
	{
		v = persistent;
		return answer("getpersistent");
	}
	int gige_set_dhcpenableflag(int on) override { return answer(on ? "dhcp on" : "dhcp off"); }
	int gige_get_dhcpenableflag(int &v) override
	{
		v = dhcp;
		return answer("getdhcp");
	}
};

class extview : public viewgrab
{
public:
	// Positions in the property tables, for base() and work(); byid() takes property ids instead,
	// so the two must not be mixed.
	enum {
		SLOT_SENSORMODE = 0,
		SLOT_ORIENTATION = 23,
		SLOT_ROTATION = 24,
		SLOT_TRIGGERSOURCE = 45,
		SLOT_TRIGGERMODE = 46,
		SLOT_HPOS = 1466,
		SLOT_HSIZE = 1467,
		SLOT_VPOS = 1468,
		SLOT_VSIZE = 1469,
		SLOT_NUMBEROF_SELECTEDLINES = 1497,
		SLOT_SELECTEDLINES_VPOS = 1498,
		SLOT_SELECTEDLINES_VSIZE = 1754,
		SLOT_COMPRESSIONMODE = 4161,
		SLOT_EXTRACTIONMODE = 4162,
		SLOT_NUMBEROFVIEW = 6686,
	};

	using viewgrab::m_geometry_changed;
	using viewgrab::m_grab_options2;
	using viewgrab::m_opening;
	using viewgrab::m_outputdatamode;
	using viewgrab::m_sensor_height;
	using viewgrab::m_sensor_width;
	using viewgrab::m_softstart_active;
	using viewgrab::m_softstart_supported;

	extview() { initialize_all_prop(); }
	// The grabber belongs to the test. The pointer is dropped here because this body runs before
	// the base destructors, which then find no grabber.
	~extview() override { m_grabber = nullptr; }

	void bind(grabbase3 *g) { m_grabber = g; }
	zelo_property *byid(int id) { return work_property(id); }
	zelo_property *base(int slot) { return m_baseprop[slot]; }
	zelo_property *work(int slot) { return m_workprop[slot]; }
	// Attributes are added to those already present, so exposing a writable property as readable
	// does not take its write access away.
	zelo_property *expose(zelo_property *p, double value, uint32_t attribute = ZPROP_ATTR_READABLE)
	{
		p->add_attribute((int)attribute);
		p->set_value(value, 0, 1);
		return p;
	}
	zelo_property *expose(int slot, double value, uint32_t attribute = ZPROP_ATTR_READABLE)
	{
		return expose(m_workprop[slot], value, attribute);
	}
	// The application's sub-array in the base objects, the camera's in its
	// own working copies.
	void make_subarray_copies(int hmax, int vmax)
	{
		// The flag is raised just for the support call and ends at 0, whatever it held before.
		m_opening = 1;
		support_property_outputdata_orientation();
		m_opening = 0;
		const int slots[] = { SLOT_HPOS, SLOT_HSIZE, SLOT_VPOS, SLOT_VSIZE };
		for (int s : slots) {
			zelo_property *b = m_baseprop[s];
			b->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
			// Base objects get the caller's limits, horizontal or vertical, while the working
			// copies get a fixed 0 to 8192. The two sides can thus hold different values for the
			// same slot.
			b->support_range(0, s == SLOT_HPOS || s == SLOT_HSIZE ? hmax : vmax, 1);
			m_workprop[s]->add_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
			m_workprop[s]->support_range(0, 8192, 1);
		}
	}
	// Writes the base objects and leaves the working copies alone. make_subarray_copies() has to
	// come first, since it gives these slots their attributes and ranges.
	void set_subarray(int hpos, int vpos, int hsize, int vsize)
	{
		m_baseprop[SLOT_HPOS]->set_value(hpos);
		m_baseprop[SLOT_VPOS]->set_value(vpos);
		m_baseprop[SLOT_HSIZE]->set_value(hsize);
		m_baseprop[SLOT_VSIZE]->set_value(vsize);
	}
	void set_transform(int orientation, int rotation)
	{
		expose(m_baseprop[SLOT_ORIENTATION], orientation);
		expose(m_baseprop[SLOT_ROTATION], rotation);
	}

	// Camera side: writes are recorded and stored.
	std::vector<int> written;
	int on_set_propertyvalue(zelo_property *prop, int id, double value) override
	{
		// The id logged is the property's own, not the `id` argument. The call below names
		// viewbase, so no handling that viewgrab may add in between is run.
		written.push_back(prop->get_id());
		prop->set_value(value);
		return viewbase::on_set_propertyvalue(prop, id, value);
	}

	// Data reduction of a family that can extract.
	int capability = 0, extraction_enabled = 0, combinable = 0;
	int dxo = 1, dco = 1, dxo_result = 1;
	std::vector<int> dxo_writes;
	int get_support_datareduciton(int &c) const override
	{
		// The bits are written even when the answer is 0, which is what a capability of 0 gives.
		c = capability;
		return capability != 0;
	}
	int is_enable_extraction() const override { return extraction_enabled; }
	int is_enable_combination_of_extraction_compression() override { return combinable; }
	int get_propvalue_tavo_dxo(int &v) override
	{
		v = dxo;
		return capability != 0;
	}
	int set_propvalue_tavo_dxo(int v) override
	{
		// Logged before the result is applied: with dxo_result at 0 or below, the attempt shows in
		// dxo_writes while dxo keeps its old value.
		dxo_writes.push_back(v);
		if (dxo_result > 0)
			dxo = v;
		return dxo_result;
	}
	int get_propvalue_tavo_dco(int &v) override
	{
		v = dco;
		return capability != 0;
	}
	int set_propvalue_tavo_dco(int v) override
	{
		dco = v;
		return 1;
	}
	int setdata_maskregion(unsigned char *mask, int bytes) override { return store_regionmask(mask, bytes); }

	int direct = 0, qvt = 0, packed12 = 0;
	int is_necessary_alloc_direct(int) override { return direct; }
	int is_cameraoutput_qvtformat() override { return qvt; }
	int is_support_pixeltype_packedmono12() override { return packed12; }

	// Family hooks these tests do not reach.
	int get_cameraoutput_type(streamtype &st, int) override
	{
		// A fixed word, independent of the grabber's `outword`.
		st = streamtype((streamtype_value)16);
		return 1;
	}
	int bufrecord() override { return 1; }
	int wait_until_recover_trigger() override { return 1; }
	double get_estimated_bufferfilled() override { return 0; }
	int setvalue_scanspeed(int) override { return ZELOERR_NOTSUPPORT; }
	int update_capabilities() override { return 1; }
	int on_inquire_propertyvalue(zelo_property *, int) override { return 1; }
	int get_subarray_areaunit(GRABAREAUNIT &, int &, int &) override { return ZELOERR_NOTSUPPORT; }
	int do_rec_bufframe(int) override { return 0; }
};
