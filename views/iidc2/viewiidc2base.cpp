// The abstract IIDC2 register view: life cycle with the calibration-status
// thread, the mapping of register failures, the camera-type list, the
// per-camera settings taken from the registers and the settings record,
// the capture hooks with the wait for image ready, and direct register
// access at a high offset.
#include "viewiidc2base.h"

#include <string.h>
#include <strings.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "myIIDC2.h"
#include "property.h"
#include "qMisc.h"
#include "qThreadCalibStatusIIDC2.h"
#include "zeloerr.h"

namespace {

// The camera refused the access: its status register tells why.
constexpr int32_t ERR_REFUSED = (int32_t)0x83002000;
// The wait for image ready polls every 10 ms for at most 10 s.
constexpr int IMAGEREADY_POLL_MS = 10;
constexpr int IMAGEREADY_BOUND_MS = 10000;

} // namespace

viewiidc2base::viewiidc2base()
	: viewiidc2common(1), m_calibthreads([this] { return new qThreadCalibStatusIIDC2(this); }),
	  m_softtriggersource(2), m_imageready_bound(IMAGEREADY_BOUND_MS)
{
}

viewiidc2base::~viewiidc2base()
{
	// Ended before anything it reads goes.
	m_calibthreads.stop();
}

void viewiidc2base::calibstatus_sleep(int ms)
{
	qMisc::sleep(ms);
}

/*
 * Register failures.
 */

int viewiidc2base::check_iidc2lasterror(int code)
{
	if (m_iidc2 == nullptr)
		return code;
	const int32_t last = m_iidc2->get_iidc2lasterror();
	switch (last) {
	case ZELOERR_NOTIMPLEMENT:
	case ZELOERR_FAILREADCAMERA:
	case ZELOERR_FAILWRITECAMERA:
		return last;
	case ERR_REFUSED: {
		unsigned int status = 0;
		if (!m_iidc2->getdevicestatusall(status))
			return code;
		return status == 1 ? (int)ZELOERR_COOLINGTROUBLE : (int)ZELOERR_WRONGHANDSHAKE;
	}
	default:
		return code;
	}
}

/*
 * Identity and per-camera settings.
 */

namespace {

// A version condition: the camera's version without a leading non-digit,
// compared without regard to case.
bool version_matches(const char *version, const IIDC2CAMERATYPE &row)
{
	if (row.version == nullptr)
		return true;
	const char *v = version != nullptr ? version : "";
	if (*v != '\0' && !(*v >= '0' && *v <= '9'))
		v++;
	const int c = strcasecmp(v, row.version);
	switch (row.mode) {
	case 0:
		return c == 0;
	case 1:
		return c >= 0;
	case -2:
		return c < 0;
	default:
		return false;
	}
}

} // namespace

int viewiidc2base::set_cameratype(const char *model, const char *version, int &value)
{
	m_cameracode = 0;
	value = 0;
	for (const IIDC2CAMERATYPE *row = iidc2cameratypes; row->pattern != nullptr && row->pattern[0] != '\0'; row++) {
		if (viewbase_match_modelpattern(row->pattern, model != nullptr ? model : "") &&
		    version_matches(version, *row)) {
			m_cameracode = row->cameratype;
			value = row->value;
			break;
		}
	}
	return m_cameracode;
}

int viewiidc2base::initialize_param_by_regparam()
{
	if (m_regparam->disable_recording)
		m_cameraspec |= 0x08;
	if (m_regparam->alt_camerastamp_imageattribute)
		m_camerastamp = 1;
	return 1;
}

int viewiidc2base::initialize_param_by_iidc2val()
{
	if (m_iidc2 == nullptr)
		return 0;
	unsigned int mask = 0;
	if (m_iidc2->getsupportacquisitioncommand(mask) && (mask & 0x200))
		m_options |= 0x1;
	if (m_iidc2->getsupporttriggerinputsource(mask) && (mask & 0x10))
		m_softtriggersource = 5;
	const bool formats = m_iidc2->getsupportimageformat(mask);
	if (formats && (mask & 0x20))
		m_storedsensormode = 4;
	return formats ? 1 : 0;
}

/*
 * Capture hooks.
 */

int viewiidc2base::preparecapture(int mode, int frames)
{
	int r = reflect_propertyvalue_readoutarea();
	if (r < 0)
		return r;
	int hpos = 0, vpos = 0, hsize = 0, vsize = 0;
	if (!property2subarrayparam(hpos, vpos, hsize, vsize))
		return ZELOERR_INVALIDSUBARRAY;
	return viewgrab::preparecapture(mode, frames);
}

int viewiidc2base::idle()
{
	return viewgrab::idle();
}

int viewiidc2base::is_necessray_to_wait_imageready()
{
	unsigned int status = 0;
	return m_iidc2 != nullptr && m_iidc2->getdevicestatusall(status) && status == 2 ? 1 : 0;
}

int viewiidc2base::on_prepare_captureex(int &count)
{
	if (is_necessray_to_wait_imageready()) {
		double period = 0;
		int timeout = m_iidc2->gettimeoutperiod(period) ? (int)(1000 * period) : 1000;
		if (timeout > m_imageready_bound)
			timeout = m_imageready_bound;
		const uint64_t start = qMisc::tickcount64();
		for (;;) {
			qMisc::sleep(IMAGEREADY_POLL_MS);
			if ((int64_t)(qMisc::tickcount64() - start) >= timeout || !is_necessray_to_wait_imageready())
				break;
		}
	}
	m_footercounter = 0;
	return viewgrab::on_prepare_captureex(count);
}

/*
 * Direct register access.
 */

namespace {

int highoffset_directio(grabbase3 *grabber, void *rec, int write)
{
	ZELODATA_DIRECTIO *block = static_cast<ZELODATA_DIRECTIO *>(rec);
	switch (block->type & 0xFFFFFF) {
	case ZELODATA_DIRECTIOTYPE__USER:
		return ZELOERR_NOTIMPLEMENT;
	case ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET:
		break;
	default:
		return ZELOERR_INVALIDVALUE;
	}
	const uint64_t address = ((uint64_t)block->high_offset << 32) + block->offset;
	uint32_t *data = static_cast<uint32_t *>(block->data);
	const int r = write ? grabber->iidc2_setregister(address, data, (uint32_t)block->datasize, -1, 1)
			    : grabber->iidc2_getregister(address, data, (uint32_t)block->datasize, -1, 1);
	return r < 0 ? r : 1;
}

} // namespace

int viewiidc2base::devsetdata_directio(void *rec, int bytes)
{
	const int r = viewbase::devsetdata_directio(rec, bytes);
	return r < 0 ? r : highoffset_directio(m_grabber, rec, 1);
}

int viewiidc2base::devgetdata_directio(void *rec, int bytes)
{
	const int r = viewbase::devgetdata_directio(rec, bytes);
	return r < 0 ? r : highoffset_directio(m_grabber, rec, 0);
}

int viewiidc2base::is_support_directio_highoffset()
{
	return (m_options & 0x4) ? 1 : 0;
}

int viewiidc2base::is_necessary_bidirection_imageprocess()
{
	zelo_property *direction = prop(ZELO_IDPROP_READOUTDIRECTION);
	return readable(direction) && (direction->get_value(0) == 6 || direction->get_value(0) == 7) ? 1 : 0;
}

/*
 * Exposure and timing in the abstract view's forms.
 */

int viewiidc2base::reflect_propertyvalue_exposuretime()
{
	if (reflect_exposuretime_roiswitching())
		return 1;
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	if (exposure != nullptr)
		set_propertyvalue_exposure(exposure, 0, exposure->get_userset_lastvalue() - m_exposureresolution);
	return 1;
}

double viewiidc2base::get_estimated_bufferfilled()
{
	return estimate_bufferfilled(0, 0);
}

/*
 * Sensor modes.
 */

uint32_t viewiidc2base::get_triggerswitches() const
{
	return (uint32_t)TRIGGERSWITCH_MASTERPULSE | ((m_options & 0x2) ? (uint32_t)TRIGGERSWITCH_SOFTWARESTART : 0u);
}

int viewiidc2base::get_sensormodeindex(double mode)
{
	if (mode <= 0)
		mode = value_of(ZELO_IDPROP_SENSORMODE);
	switch ((int)mode) {
	case 12: // progressive
		return 1;
	case 16: // dual light sheet
		return 2;
	case 14: // split view
		return 3;
	case 3: // line
		return 4;
	case 4: // TDI
		return 5;
	case 18: // photon number resolving
		return 6;
	case 7: // selected lines
		return 7;
	case 20: // ROI switching
		return 8;
	default:
		return 0;
	}
}

int viewiidc2base::is_sensormode_photonnumberresolving()
{
	// A camera with the separate switch keeps the mode in its own property.
	if (m_options & 0x20) {
		zelo_property *mode = prop(ZELO_IDPROP_PHOTONNUMBERRESOLVINGMODE);
		return readable(mode) && mode->get_value(0) != 1 ? 1 : 0;
	}
	return value_is(ZELO_IDPROP_SENSORMODE, 18) ? 1 : 0;
}

int viewiidc2base::is_support_roiswitching()
{
	zelo_property *mode = prop(ZELO_IDPROP_SENSORMODE);
	return readable(mode) && mode->is_support(20) ? 1 : 0;
}

int viewiidc2base::update_properties_roiswitching(int, int)
{
	return 1;
}

int viewiidc2base::set_propertyvalue_roiswitching(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	return p->is_support(value) ? (int)ZELOERR_NOTSUPPORT : (int)ZELOERR_INVALIDPARAM;
}
