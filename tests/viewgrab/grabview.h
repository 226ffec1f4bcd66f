// A grabber-backed view for the tests: a fixed 16-bit monochrome stream of a
// frame the test sizes, with the family hooks answered trivially.
#pragma once

#include "property.h"
#include "viewgrab.h"
#include "zeloerr.h"

class grabview : public viewgrab
{
public:
	int width = 8, height = 4;
	uint32_t streamword = 16; // 16-bit monochrome
	int area_ok = 1;
	int qvt = 0, qvt_checks = 0;
	int direct = 0;

	using viewgrab::m_attach_bytes_budget;
	using viewgrab::m_copy_linecount_a;
	using viewgrab::m_copy_linecount_b;
	using viewgrab::m_copy_rowbytes;
	using viewgrab::m_frame_recordcount;
	using viewgrab::m_frame_records;
	using viewgrab::m_frames_to_capture;
	using viewgrab::m_grab_options;
	using viewgrab::m_overflow_is_lost;
	using viewgrab::m_frameeventscheme;
	using viewgrab::m_capability_event;
	using viewgrab::m_apiversion;
	using viewgrab::m_capture_mode;

	zelo_property *expose(int id, double value, uint32_t attribute = ZPROP_ATTR_READABLE)
	{
		zelo_property *p = work_property(id);
		p->add_attribute(attribute);
		p->set_value(value, 0, 1);
		return p;
	}
	void set_dimension(int w, int h, int rowbytes)
	{
		m_dimension.user_width = w;
		m_dimension.user_height = h;
		m_dimension.user_rowbytes = rowbytes;
	}

	int get_cameraoutput_type(streamtype &st, int) override
	{
		st = streamtype((streamtype_value)streamword);
		return 1;
	}
	int get_grabareaunit(GRABAREAUNIT &, int, int) override { return 1; }
	int get_grabarea(const GRABAREAUNIT &, GRABAREA &raw, GRABAREA &user) override
	{
		raw = GRABAREA();
		raw.width = width;
		raw.height = height;
		user = raw;
		return area_ok;
	}
	int is_cameraoutput_qvtformat() override { return qvt; }
	int check_qvtformat_errorstatus(const void *, int) override
	{
		qvt_checks++;
		return 1;
	}
	int is_necessary_alloc_direct(int) override { return direct; }
	int reload_needed = 0;
	int is_necessary_to_reload_devicebuffer() override { return reload_needed; }

	// Family hooks these tests do not reach.
	int bufrecord() override { return 1; }
	int wait_until_recover_trigger() override { return 1; }
	double get_estimated_bufferfilled() override { return 0; }
	int setvalue_scanspeed(int) override { return ZELOERR_NOTSUPPORT; }
	int update_capabilities() override { return 1; }
	int on_inquire_propertyvalue(zelo_property *, int) override { return 1; }
	int get_subarray_areaunit(GRABAREAUNIT &, int &, int &) override { return ZELOERR_NOTSUPPORT; }
	int reconfirm_support_streamtype(int) override { return 1; }
	int is_enable_bufproctype(int) override { return 0; }
	int get_highcontrast_param(int &, double *&, int &, int &) override { return 0; }
	int do_rec_bufframe(int) override { return 0; }
};
