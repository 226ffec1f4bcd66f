/*
 * IIDC2 register map: the on/off features, one enumerated register each
 * with value 0 off (code 1) and 1 on (code 2), and what some of them do
 * after a write (apply the image format, record the acquisition state).
 */
#include "myIIDC2.h"

#include "myIIDC2_codes.h"

// The ONOFF_ macros tie a register id to the shared table iidc2codes_onoff and let the code_
// helpers translate between register values and codes while the map lock is held. Features whose
// setter has a follow-up step take just the getter and support query from here.
#define ONOFF_GET(name, id)                                   \
	bool myIIDC2::get##name(unsigned int &code)           \
	{                                                     \
		maplock l(m_lock);                            \
		return code_get(id, iidc2codes_onoff, code);  \
	}
#define ONOFF_SET(name, id)                                   \
	bool myIIDC2::set##name(unsigned int code)            \
	{                                                     \
		maplock l(m_lock);                            \
		return code_set(id, iidc2codes_onoff, code);  \
	}
// Support comes back as a bit mask, 0x1 for code 1 and 0x2 for code 2, so a feature that can be
// switched both ways gives 0x3.
#define ONOFF_SUPPORT(name, id)                               \
	bool myIIDC2::getsupport##name(unsigned int &mask)    \
	{                                                     \
		maplock l(m_lock);                            \
		return code_support(id, iidc2codes_onoff, mask); \
	}
#define ONOFF(name, id)        \
	ONOFF_GET(name, id)    \
	ONOFF_SET(name, id)    \
	ONOFF_SUPPORT(name, id)

// A plain ONOFF entry suits a feature whose write needs nothing afterwards. If a write must also
// apply the image format or update a member, leave out ONOFF_SET and write the setter by hand, as
// is done below.
ONOFF(zigzagcorrection, IIDC2ID_ZIGZAG_CORRECTION)
ONOFF(imagefiltermode, IIDC2ID_IMAGE_FILTER_MODE)
ONOFF(defectcorrectionmode, IIDC2ID_DEFECT_PIXEL_CORRECTION_CONTROL)
ONOFF(sensorgapcorrection, IIDC2ID_SENSOR_GAP_CORRECTION)
ONOFF(bgsmode, IIDC2ID_BGS_MODE)
ONOFF(shcmethod, IIDC2ID_SHC_METHOD)
ONOFF(shcmode, IIDC2ID_SHC_MODE)
ONOFF(realtimegaincorrection_mode, IIDC2ID_REAL_TIME_GAIN_CORRECTION_MODE)
ONOFF(coolerfan, IIDC2ID_COOLER_FAN)
ONOFF(externalsynchronousspeed, IIDC2ID_EXTERNAL_SYNCHRONOUS_SPEED)
ONOFF(masterpulsecontrol, IIDC2ID_MASTER_PULSE_CONTROL)
ONOFF(footermode, IIDC2ID_FOOTER_MODE)
ONOFF(highdynamicrangemode, IIDC2ID_HIGH_DYNAMIC_RANGE_MODE)
ONOFF(advancededgeenhancementmode, IIDC2ID_ADVANCED_EDGE_ENHANCEMENT_MODE)
ONOFF(multilinesensorreadoutmode, IIDC2ID_MULTI_LINE_SENSOR_READOUT_MODE)
ONOFF_GET(highfullwellmode, IIDC2ID_HIGH_FULL_WELL_MODE)
ONOFF_SUPPORT(highfullwellmode, IIDC2ID_HIGH_FULL_WELL_MODE)
ONOFF_GET(imagebuffermode, IIDC2ID_IMAGE_BUFFER_MODE)
ONOFF_SUPPORT(imagebuffermode, IIDC2ID_IMAGE_BUFFER_MODE)
ONOFF_GET(intensitylutmode, IIDC2ID_LUT_ENABLE)
ONOFF_SUPPORT(intensitylutmode, IIDC2ID_LUT_ENABLE)
ONOFF_GET(coolertype, IIDC2ID_COOLER_TYPE)
ONOFF_SUPPORT(coolertype, IIDC2ID_COOLER_TYPE)
ONOFF_SUPPORT(compressionmode, IIDC2ID_COMPRESSION_MODE)
ONOFF_GET(compressionmode, IIDC2ID_COMPRESSION_MODE)
ONOFF_SUPPORT(extractionmode, IIDC2ID_EXTRACTION_MODE)
ONOFF_GET(extractionmode, IIDC2ID_EXTRACTION_MODE)
ONOFF_GET(confocalscanmode, IIDC2ID_CONFOCAL_SCANMODE)
ONOFF_SET(confocalscanmode, IIDC2ID_CONFOCAL_SCANMODE)
ONOFF_GET(pixelendian, IIDC2ID_PIXEL_ENDIAN)
ONOFF_SET(pixelendian, IIDC2ID_PIXEL_ENDIAN)

bool myIIDC2::sethighfullwellmode(unsigned int code)
{
	// The order matters: write the mode, apply the image format, then reload the line period. A
	// failure in either of the first two returns before the reload, and a failed apply leaves the
	// new mode written.
	maplock l(m_lock);
	if (!code_set(IIDC2ID_HIGH_FULL_WELL_MODE, iidc2codes_onoff, code) || !iidc2_applyimageformat())
		return false;
	// The well mode changes the line timing.
	iidc2_updateregvalue_int32(reg<iidc2reg_int32>(IIDC2ID_LINE_PERIOD), false);
	return true;
}

bool myIIDC2::setimagebuffermode(unsigned int code)
{
	maplock l(m_lock);
	// m_acquisition changes after the register has taken the mode, so a refused write leaves the
	// recorded command as it was. Code 1 records 1 and any other accepted code records 10.
	if (!code_set(IIDC2ID_IMAGE_BUFFER_MODE, iidc2codes_onoff, code))
		return false;
	// Image-buffer mode runs the acquisition in the camera (command 10).
	m_acquisition = code == 1 ? 1 : 10;
	return true;
}

bool myIIDC2::setintensitylutmode(unsigned int code, int timeout)
{
	maplock l(m_lock);
	// Hands the caller's timeout on to code_set, an argument the setters made by ONOFF_SET leave
	// out.
	return code_set(IIDC2ID_LUT_ENABLE, iidc2codes_onoff, code, timeout);
}

bool myIIDC2::getframebundlemode(unsigned int &code)
{
	maplock l(m_lock);
	unsigned int c = 0;
	if (!code_get(IIDC2ID_FRAME_BUNDLE_MODE, iidc2codes_onoff, c))
		return false;
	// A register that is not in effect counts as off whatever it holds: a stored 1 translates to
	// code 2, yet code 1 is returned.
	code = m_descriptors[IIDC2ID_FRAME_BUNDLE_MODE]->is_effective() ? c : 1;
	return true;
}

bool myIIDC2::setframebundlemode(unsigned int code)
{
	maplock l(m_lock);
	// The image format is applied once the mode is in the register. False may come from the apply
	// alone, with the mode already changed.
	return code_set(IIDC2ID_FRAME_BUNDLE_MODE, iidc2codes_onoff, code) && iidc2_applyimageformat();
}

bool myIIDC2::getsupportframebundlemode(unsigned int &mask)
{
	maplock l(m_lock);
	unsigned int m = 0;
	if (!code_support(IIDC2ID_FRAME_BUNDLE_MODE, iidc2codes_onoff, m))
		return false;
	// Takes "on" out of the mask when the register is not in effect, turning 0x3 into 0x1. This
	// agrees with getframebundlemode, which reports code 1 in that state.
	if (!m_descriptors[IIDC2ID_FRAME_BUNDLE_MODE]->is_effective())
		m &= ~0x2u;
	// A mask of 0x2 would be empty by now. That counts as unsupported, and the caller's mask is
	// left alone.
	if (m == 0)
		return false;
	mask = m;
	return true;
}

bool myIIDC2::is_writable_highdynamicrangemode()
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_HIGH_DYNAMIC_RANGE_MODE);
	if (!r->is_present())
		return false;
	// Writability is read from the register object, so it is reloaded first to give the present
	// state and not the one last loaded.
	iidc2_updateregvalue_enum(r, false);
	return r->is_writable();
}

bool myIIDC2::setcompressionmode(unsigned int code)
{
	maplock l(m_lock);
	// Compression takes effect through the image format, so a successful write is followed by the
	// apply step, whose failure also makes the result false.
	return code_set(IIDC2ID_COMPRESSION_MODE, iidc2codes_onoff, code) && iidc2_applyimageformat();
}

bool myIIDC2::setextractionmode(unsigned int code)
{
	maplock l(m_lock);
	return code_set(IIDC2ID_EXTRACTION_MODE, iidc2codes_onoff, code) && iidc2_applyimageformat();
}

bool myIIDC2::getsupportconfocalscanmode(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_CONFOCAL_SCANMODE);
	iidc2_updateregvalue_enum(r, false);
	// Built straight from register values 0 and 1 without code_support. The result is true even
	// when neither is supported, with a mask of 0, so a caller has to look at the mask as well.
	mask = (r->is_supported(0) ? 0x1u : 0) | (r->is_supported(1) ? 0x2u : 0);
	return true;
}

#undef ONOFF
#undef ONOFF_SUPPORT
#undef ONOFF_SET
#undef ONOFF_GET
