/*
 * The camera's background (dark) and shading calibration as the ALU
 * properties and viewgrab's calibration capture drive it: the correction
 * switches, offsets and sample counts, the sampling and storing commands,
 * and the loads and stores of the camera's memory pages with the wait on
 * BGQ/SHQ that follows them. The background and shading twins differ only
 * in their commands, which one table row per kind names.
 */
#include "viewtavo.h"

#include "camera_regparam.h"
#include "property.h"
#include "valuetable.h"
#include "viewtavo_capture.h"
#include "zeloapi4.h"

namespace {

enum {
	ALUTYPE_CMOSCORRECTION = 10,
	ALUTYPE_LOADSWITCHOFF5 = 5,	// these switch the correction off around a load
	ALUTYPE_LOADSWITCHOFF13 = 13,
	SENSORMODE_AREA = 1,
	POLL_MS = 100,
	ERR_CAMERAWRITE = (int)0x83001003,	// "Failed to write to the camera!"
	ERR_NOCALIBDATA = (int)0x83001007,	// "Not Found Calibration Data!"
};

/* The commands of one calibration kind. */
struct CALIBCMDS {
	cmd_char *switchcmd;		// BGC, SHC
	cmd_noparam *load, *store;	// BGP, BGD (plain)
	cmd_long *loadpage, *storepage;	// BGP, BGD (numeric)
	cmd_char *status;		// BGQ, SHQ
	cmd_long *error;		// BGE, SHE
};

CALIBCMDS background(TAVO_COMMAND &t)
{
	return { &t.BGC, &t.BGP, &t.BGD, &t.BGP_long, &t.BGD_long, &t.BGQ, &t.BGE };
}

CALIBCMDS shading(TAVO_COMMAND &t)
{
	return { &t.SHC, &t.SHP, &t.SHD, &t.SHP_long, &t.SHD_long, &t.SHQ, &t.SHE };
}

int onoff(const cmd_char &c, int &value)
{
	if (!c.is_supported())
		return 0;
	value = c.get_value() == 'F' ? 1 : 2;
	return 1;
}

} // namespace

/*
 * The correction switches.
 */

int viewtavo::get_support_tavo_bgc(int &kind)
{
	if (!tavocmd.BGC.is_supported())
		return 0;
	kind = 3;
	return 1;
}

int viewtavo::get_propvalue_tavo_bgc(int &value)
{
	return onoff(tavocmd.BGC, value);
}

int viewtavo::get_support_tavo_shc(int &kind)
{
	if (!tavocmd.SHC.is_supported())
		return 0;
	kind = 3;
	return 1;
}

int viewtavo::get_propvalue_tavo_shc(int &value)
{
	return onoff(tavocmd.SHC, value);
}

/* One switch: deferred to the sensor mode's setter in area modes on the
 * models that ask so, done by the host where it corrects, else sent. */
int viewtavo::switch_correction(int value, int subtract)
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *p = work_property(subtract ? ZELO_IDPROP_SUBTRACT : ZELO_IDPROP_SHADINGCORRECTION);
	if (p == nullptr)
		return ZELOERR_NOTWRITABLE;
	if (t.defer_calibswitches && read_property_int(ZELO_IDPROP_SENSORMODE, SENSORMODE_AREA) == SENSORMODE_AREA) {
		(subtract ? t.bgc_state : t.shc_state) = value == 2;
		mark_groupupdate(subtract ? TAVOGROUP_ALU | TAVOGROUP_IMAGEINFORMATION : TAVOGROUP_ALU);
		return 1;
	}
	if (!t.defer_calibswitches && regparam != nullptr && regparam->option_k60487) {
		const unsigned bit = subtract ? TAVOCMOS_DARK : TAVOCMOS_GAIN;
		if (value == 2)
			m_cmosswitches.fetch_or(bit);
		else
			m_cmosswitches.fetch_and(~bit);
		p->set_value(value);
		return 1;
	}
	const int r = set_propertyvalue_char(p, subtract ? &t.BGC : &t.SHC, value, valuemap_general_mode);
	if (r >= 0 && subtract)
		mark_groupupdate(TAVOGROUP_IMAGEINFORMATION);
	return r;
}

int viewtavo::set_propvalue_tavo_bgc(int value)
{
	return switch_correction(value, 1);
}

int viewtavo::set_propvalue_tavo_shc(int value)
{
	return switch_correction(value, 0);
}

/*
 * Offsets, sample counts and the shading target.
 */

int viewtavo::get_propattr_tavo_bgo(int &attr, int &min, int &max, int &step, int &valuedefault)
{
	return get_propattr(&tavocmd.BGO, attr, min, max, step, valuedefault);
}

int viewtavo::get_propvalue_tavo_bgo(int &value)
{
	return get_propvalue(&tavocmd.BGO, value);
}

int viewtavo::set_propvalue_tavo_bgo(int value)
{
	// The camera counts the offset in 12-bit units.
	double bits = 0;
	if (read_property(ZELO_IDPROP_BITPERCHANNEL, bits) && bits == 8)
		value *= 16;
	return _submit_long(&tavocmd.BGO, value);
}

int viewtavo::get_propattr_tavo_bgn(int &attr, int &min, int &max, int &step, int &valuedefault)
{
	return get_propattr(&tavocmd.BGN, attr, min, max, step, valuedefault);
}

int viewtavo::get_propvalue_tavo_bgn(int &value)
{
	return get_propvalue(&tavocmd.BGN, value);
}

int viewtavo::set_propvalue_tavo_bgn(int value)
{
	return _submit_long(&tavocmd.BGN, value);
}

int viewtavo::get_propattr_tavo_shn(int &attr, int &min, int &max, int &step, int &valuedefault)
{
	return get_propattr(&tavocmd.SHN, attr, min, max, step, valuedefault);
}

int viewtavo::get_propvalue_tavo_shn(int &value)
{
	return get_propvalue(&tavocmd.SHN, value);
}

int viewtavo::set_propvalue_tavo_shn(int value)
{
	return _submit_long(&tavocmd.SHN, value);
}

int viewtavo::get_propattr_tavo_shc_target(int &attr, int &min, int &max, int &step, int &valuedefault)
{
	int32_t lo = 0, hi = 0, st = 0;
	if (!tavocmd.SHV.is_supported() || !tavocmd.SHV.get_support_range(lo, hi, st))
		return 0;
	return get_propattr(&tavocmd.SHV, attr, min, max, step, valuedefault);
}

int viewtavo::get_propvalue_tavo_shc_target(int &value)
{
	return get_propvalue(&tavocmd.SHV, value);
}

int viewtavo::set_propvalue_tavo_shc_target(int value)
{
	if (!tavocmd.SHV.is_supported())
		return ZELOERR_NOTSUPPORT;
	return _submit_long(&tavocmd.SHV, value);
}

/*
 * Sampling and storing.
 */

int viewtavo::is_tavo_bgs_writable()
{
	return tavocmd.BGS.is_settable();
}

int viewtavo::fire_tavo_bgs()
{
	const int r = _submit(&tavocmd.BGS);
	if (r >= 0 && (m_cap.flags.fetch_and(~(uint32_t)TAVOCAP_DARK) & TAVOCAP_DARK))
		m_cap.calibframes.store(0);
	return r;
}

int viewtavo::is_tavo_bgm_writable()
{
	return tavocmd.BGM.is_settable();
}

int viewtavo::fire_tavo_bgm()
{
	const int r = _submit(&tavocmd.BGM);
	// The corrections come back whatever the store returned.
	const uint32_t restore = m_cap.restore.exchange(0);
	if (restore & RESTORE_BGC)
		_submit_char(&tavocmd.BGC, 'O', 0);
	if (restore & RESTORE_SHC)
		_submit_char(&tavocmd.SHC, 'O', 0);
	return r;
}

int viewtavo::is_tavo_shs_writable()
{
	return tavocmd.SHS.is_settable();
}

int viewtavo::fire_tavo_shs()
{
	const int r = _submit(&tavocmd.SHS);
	if (r >= 0 && (m_cap.flags.fetch_and(~(uint32_t)TAVOCAP_SHADING) & TAVOCAP_SHADING))
		m_cap.calibframes.store(0);
	return r;
}

int viewtavo::is_tavo_shm_writable()
{
	return tavocmd.SHM.is_settable() || tavocmd.SHM_long.is_settable();
}

int viewtavo::fire_tavo_shm()
{
	cmd_long &channels = tavocmd.SHM_long;
	if (channels.is_supported()) {
		/* A store of the image just sampled: sent even when the last
		 * store named the same channel. */
		const int c = read_property_int(ZELO_IDPROP_SHADINGCALIBCAPTURECHANNEL, 0);
		if (c == 2 || c == 3) {
			channels.add_exchange(COMMAND_EXCHANGE_FORCED);
			return _submit_long(&channels, c - 1);
		}
		if (c != 1)
			return ZELOERR_UNREACH;
		// ALL: every channel the command lists, in its order.
		const array_long *list = channels.get_support_array();
		if (list == nullptr || list->count() == 0)
			return ZELOERR_UNREACH;
		int r = 1;
		for (int i = 0; i < list->count() && r >= 0; i++) {
			channels.add_exchange(COMMAND_EXCHANGE_FORCED);
			r = _submit_long(&channels, list->values()[i]);
		}
		return r;
	}
	const int r = _submit(&tavocmd.SHM);
	if (m_cap.restore.fetch_and(~(uint32_t)RESTORE_SHC) & RESTORE_SHC)
		_submit_char(&tavocmd.SHC, 'O', 0);
	return r;
}

/*
 * Memory pages.
 */

static int page_attributes(viewtavo &view, cmd_noparam &plain, cmd_long &paged, int &attr,
			   const array_long *&pages, bool plain_when_writable)
{
	const bool use_plain = plain_when_writable ? plain.is_settable() != 0 : plain.is_supported() != 0;
	if (use_plain) {
		attr = view.get_propattr(&plain);
		pages = nullptr;
		return 1;
	}
	return view.get_propattr(&paged, attr, pages);
}

int viewtavo::get_propattr_tavo_bgp(int &attr, const array_long *&pages)
{
	return page_attributes(*this, tavocmd.BGP, tavocmd.BGP_long, attr, pages, false);
}

int viewtavo::get_propattr_tavo_bgd(int &attr, const array_long *&pages)
{
	return page_attributes(*this, tavocmd.BGD, tavocmd.BGD_long, attr, pages, true);
}

int viewtavo::get_propattr_tavo_shp(int &attr, const array_long *&pages)
{
	return page_attributes(*this, tavocmd.SHP, tavocmd.SHP_long, attr, pages, false);
}

int viewtavo::get_propattr_tavo_shd(int &attr, const array_long *&pages)
{
	return page_attributes(*this, tavocmd.SHD, tavocmd.SHD_long, attr, pages, true);
}

int viewtavo::get_propvalue_tavo_bgp(int &value)
{
	if (tavocmd.BGP.is_supported()) {
		value = 1;
		return 1;
	}
	return get_propvalue(&tavocmd.BGP_long, value);
}

int viewtavo::get_propvalue_tavo_shp(int &value)
{
	if (tavocmd.SHP.is_supported()) {
		value = 1;
		return 1;
	}
	return get_propvalue(&tavocmd.SHP_long, value);
}

int viewtavo::is_tavo_bgp_initialize_inhibit()
{
	return (tavocmd.BGP.get_support() & COMMAND_SUPPORT_QUERYINIT) != 0;
}

int viewtavo::is_tavo_shp_initialize_inhibit()
{
	return (tavocmd.SHP.get_support() & COMMAND_SUPPORT_QUERYINIT) != 0;
}

/* A load from a memory page: the host's own data on the CMOS correction
 * cameras, else the camera's, with the correction off meanwhile where the
 * model needs it. */
static int load_page(viewtavo &view, TAVO_COMMAND &t, const CALIBCMDS &c, int page, bool subtract)
{
	bool switched = false;
	if ((t.alu_type == ALUTYPE_LOADSWITCHOFF5 || t.alu_type == ALUTYPE_LOADSWITCHOFF13) &&
	    c.switchcmd->is_same('O')) {
		view._submit_char(c.switchcmd, 'F', 0);
		switched = true;
	}
	if (c.load->is_settable())
		return view._submit(c.load);
	if (t.force_memorycommands)
		c.loadpage->add_exchange(COMMAND_EXCHANGE_FORCED);
	int r = view._submit_long(c.loadpage, page);
	if (r >= 0 && c.status->is_supported())
		r = subtract ? view.wait_backgrounddata_process(c.loadpage)
			     : view.wait_shadingcorrectiondata_process(c.loadpage);
	if (switched)
		view._submit_char(c.switchcmd, 'O', 0);
	return r;
}

static int store_page(viewtavo &view, const CALIBCMDS &c, int page, bool subtract)
{
	if (c.store->is_settable())
		return view._submit(c.store);
	int r = view._submit_long(c.storepage, page);
	if (r >= 0 && c.status->is_supported())
		r = subtract ? view.wait_backgrounddata_process(c.storepage)
			     : view.wait_shadingcorrectiondata_process(c.storepage);
	return r;
}

int viewtavo::set_propvalue_tavo_bgp(int page)
{
	if (tavocmd.alu_type == ALUTYPE_CMOSCORRECTION) {
		m_groupupdate[0] |= TAVOGROUP_ALU;
		return load_calibration_data(page) > 0 ? 1 : ERR_NOCALIBDATA;
	}
	return load_page(*this, tavocmd, background(tavocmd), page, true);
}

int viewtavo::set_propvalue_tavo_shp(int page)
{
	if (tavocmd.alu_type == ALUTYPE_CMOSCORRECTION) {
		m_groupupdate[0] |= TAVOGROUP_ALU;
		load_calibration_data(page);
		return 1;
	}
	return load_page(*this, tavocmd, shading(tavocmd), page, false);
}

int viewtavo::set_propvalue_tavo_bgd(int page)
{
	return store_page(*this, background(tavocmd), page, true);
}

int viewtavo::set_propvalue_tavo_shd(int page)
{
	return store_page(*this, shading(tavocmd), page, false);
}

/* The wait after a load or store: the status letter polled every 100 ms
 * on the command set's clock until done, a foreign letter (the error
 * number is read) or the command's time-out. */
static int wait_memory(viewtavo &view, TAVO_COMMAND &t, const CALIBCMDS &c, const cmd_long *cmd)
{
	if (!c.status->is_supported())
		return 1;
	char busy;
	if (cmd == c.loadpage)
		busy = 'P';
	else if (cmd == c.storepage)
		busy = 'D';
	else
		return ZELOERR_UNREACH;
	const int polls = t.get_timeout(cmd) / POLL_MS;
	for (int i = 0; i < polls; i++) {
		t.clocksource->sleep(POLL_MS);
		VIEWERR err = 1;
		// The status changes on its own: asked every time.
		c.status->set_lastquerytick(t.clocksource->tickcount() - 0x7FFFFFFF);
		if (!view.inquire_tavocmd(err, c.status) || err < 0)
			return err < 0 ? (int)err : ERR_CAMERAWRITE;
		const char letter = c.status->get_value();
		if (letter == 'O' || letter == 'F')
			return 1;
		if (letter != busy) {
			err = 1;
			c.error->set_lastquerytick(t.clocksource->tickcount() - 0x7FFFFFFF);
			if (!view.inquire_tavocmd(err, c.error) && err < 0)
				return err;
			return err < 0 ? (int)err : ERR_CAMERAWRITE;
		}
	}
	return ERR_CAMERAWRITE;
}

int viewtavo::wait_backgrounddata_process(cmd_long *cmd)
{
	return wait_memory(*this, tavocmd, background(tavocmd), cmd);
}

int viewtavo::wait_shadingcorrectiondata_process(cmd_long *cmd)
{
	return wait_memory(*this, tavocmd, shading(tavocmd), cmd);
}

/*
 * Host-side calibration data. No data set is known for any camera yet;
 * should one be added it is keyed by the camera's model and serial texts,
 * never turned into a file name from them.
 */

int viewtavo::load_calibration_data(int)
{
	return 0;
}

int viewtavo::load_defectdata()
{
	return 0;
}

int viewtavo::load_gainoffset_calibdata(const char *)
{
	return 0;
}
