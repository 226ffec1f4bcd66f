/*
 * TAVO_COMMAND construction and destruction, the exposure command types and
 * the model-text pattern of the K1946-80 readout variant.
 */
#include "TAVOCMD.h"

#include "timinginfo.h"

TAVO_COMMAND::TAVO_COMMAND()
	: ASL(0x901, "ASL"), EMD(0x2, "EMD"), TMD(0x2, "TMD"), USO(0x2, "USO"), USW(0x4, "USW"), ASH(0x20, "ASH"),
	  NMD(0x4, "NMD"), FBL(0x4, "FBL"), SHT(0x4, "SHT"), EST(0x4, "EST"), HLN(0x10004, "HLN"), HLX(0x10004, "HLX"),
	  AET_long(0x4, "AET"), AET(0x4, "AET"), AET_ch(0x4, "AET", "/"), SSP(0x20800, "SSP"), SSP2(0x20800, "SSP"),
	  TNS(0x800, "TNS"), SMD(0x30404, "SMD"), SSM(0x30404, "SSM"), SPX(0x30404, "SPX"), SVB(0x30404, "SVB"),
	  SHW(0x30404, "SHW"), SVO(0x400, "SVO"), SVW(0x30404, "SVW"), SHA(0x30404, "SHA", "", 3),
	  SVA(0x30404, "SVA", "", 3), LVW(0x30404, "LVW"), OMD(0x34000, "OMD"), MST(0x4, "MST"),
	  SHT_R(0x4, "SHT", "/R"), SHT_G(0x4, "SHT", "/G"), SHT_B(0x4, "SHT", "/B"), IPR(0x1000, "IPR"),
	  VER(0x0, "VER", "", 16), CLK(0x0, "CLK"), ATG(0x2, "ATG"), ATC(0x2, "ATC"), SDV(0x30404, "SDV"),
	  TSG(0x20400, "TSG"), LSM(0x2, "LSM"), OPH(0x2, "OPH"), SSW(0x0, "SSW"), SSW_1(0x0, "SSW", "/1"),
	  WET_T(0x4, "WET", "/T"), WET_B(0x4, "WET", "/B"), WMD(0x2, "WMD"), ESP(0x2, "ESP"), ESN(0x0, "ESN"),
	  SRM(0x400, "SRM"),
	  baseclock(0), sensorwidth(0), sensorheight(0), optflags1(0), optflags2(0), optflags3(0), optflags4(0),
	  lineinterval_unit(0), lineinterval_offset(0), exposureindex_rule(0), exposuretime_upper(0), linetiming{0, 0, 0, 0, 0},
	  optflags25(0), lines_per_frame(0), sensorkind(0), exposuretype_internal(0), exposuretype_external(0),
	  cameramodel(0), timing_variant(0), exposure_us(0), triggerperiod(0), triggerinterval(0), triggersource(1),
	  linerate_max(0), gatekind(0), uso_base(0), usw_base(0), us_unit(0), usousw_limit(0), fake_exposure{0, 0, 0, 0},
	  timinginfo(nullptr), framereadouttime(0),
	  alternatetrigger(0), external_lineperiod(0), sht_stored(0), subarray_code(0), splitview(0),
	  triggerblanking_kind(0), fbl_cap(0), framelines(0), colorcount_mst(0), splitview_fullrange(0),
	  subarray_variant(0), add_one_step(0), slit_timing(0), slitline_coeff(0), slitline_offset(0), exposure_limit(0),
	  dualmode_selector(0), dualmode_numerator(0), dualmode_divisor(0), k1946_80_readout_variant(0)
{
}

TAVO_COMMAND::~TAVO_COMMAND()
{
	delete timinginfo;
}

/*
 * The external trigger rules of the exposure type (without the alternate
 * trigger table, which the callers test first).
 */
int TAVO_COMMAND::cmdtype_exposuretime_e() const
{
	char amd = AMD.get_value();
	int32_t I = exposuretype_internal, E = exposuretype_external;
	if (E == 19)
		return 19;
	if (E == 28)
		return amd == 'T' || amd == 'X' ? 28 : 2;
	if (I == 38)
		return amd == 'T' ? 38 : 2;
	if (I == 32)
		return amd == 'T' || amd == 'X' ? 32 : 31;
	if (E == 36)
		return amd == 'S' || EMD.get_value() == 'S' ? 3 : 36;
	if (is_triggermode_multigate())
		return 30;
	return E;
}

int TAVO_COMMAND::cmdtype_exposuretime_i() const
{
	char amd = AMD.get_value();
	switch (exposuretype_internal) {
	case 15:
	case 21:
		return amd == 'T' ? 8 : 5;
	case 16:
		if (amd == 'T')
			return 8;
		if (SMD.is_same('A'))
			return 3;
		return FBL.is_supported() ? 26 : 3;
	case 17:
	case 43:
		return amd == 'T' ? 8 : 6;
	case 19:
		return SMD.get_value() == 'B' ? 19 : 6;
	case 20:
		return amd == 'T' ? 8 : 27;
	case 22:
		return amd == 'T' ? 8 : 3;
	case 24:
		return SMD.get_value() == 'N' ? 6 : 1;
	case 28:
		return amd == 'N' ? 2 : 28;
	case 32:
		return amd == 'N' ? 3 : 32;
	case 36:
		return 3;
	case 38:
		return amd == 'T' ? 38 : 2;
	default:
		return exposuretype_internal;
	}
}

int TAVO_COMMAND::cmdtype_exposuretime() const
{
	if (!is_triggersource_internal() && !is_triggermode_start() && exposuretype_external > 1) {
		if (is_alternatetrigger())
			return 10;
		return cmdtype_exposuretime_e();
	}
	return cmdtype_exposuretime_i();
}

bool tavo_modelmatch(const char *pattern, const char *model)
{
	if (!pattern || !model)
		return false;
	for (;; ++pattern, ++model) {
		unsigned char p = (unsigned char)*pattern, m = (unsigned char)*model;
		if (p == '*')
			return true;
		if (p == 0)
			return m < 32;
		if (m < 32)
			return false;
		if (p == '?')
			continue;
		if (p == '#') {
			if (m < '0' || m > '9')
				return false;
			continue;
		}
		if (p != m)
			return false;
	}
}

int32_t TAVO_COMMAND::k1946_80_variant(const char *model)
{
	if (tavo_modelmatch("K3355-80*", model))
		return 3;
	if (tavo_modelmatch("K1946-85", model))
		return 2;
	return 1;
}
