/*
 * The initial setup of a command set for one camera model: the model and
 * version texts, the model code, the one per-model setup its code chooses
 * (the table in TAVOCMD_setupdispatch.cpp), the software-trigger options the
 * view copied in before, and the commands whose setting restarts the
 * camera's timing generator. Beside it the small setups the view calls as
 * it builds its properties: OEM defaults, the sensor size, the colour
 * output and the white-balance queries.
 */
#include "TAVOCMD.h"

#include <initializer_list>

int TAVO_COMMAND::initial_setup(const char *model, const char *version, CAMERAMODEL code, int viewflags)
{
	if (model) {
		CAI_T.add_support(COMMAND_SUPPORT_READABLE);
		CAI_T.remove_support(COMMAND_SUPPORT_SETTABLE);
		CAI_T.set_text_safely(model);
	}
	if (version) {
		VER.add_support(COMMAND_SUPPORT_READABLE);
		VER.remove_support(COMMAND_SUPPORT_SETTABLE);
		VER.set_text_safely(version);
	}
	cameramodel = code;
	if (viewflags & 0x8)
		SYO.support("OF");
	else if (viewflags & 0x4)
		SYO.support("FO");

	const TAVOCMD_SETUPROW *row = tavocmd_setuprows;
	while (row->setup && row->code != code)
		++row;
	if (!row->setup) {
		cameramodel = 0;
		return 0;
	}
	row->run(*this, model, code);
	/* A camera that reports its binnings answers them as a list
	 * ("CAI B 1,2,4"). */
	if (CAI_B.is_supported())
		CAI_B.add_exchange(COMMAND_EXCHANGE_LISTREPLY);
	/* The setups name the family of the camera's processing unit; the
	 * view's ALU group reads it as the ALU type. */
	if (imageop_scheme != 0)
		alu_type = imageop_scheme;
	/* The sensor-mode rules the model code gives. */
	smode.resend_readout_direction = code == 79 || code == 81 || code == 86 || code == 88 || code == 91 || code == 92;
	smode.cmosmode_via_amd = code == 109 || code == 110;
	/* Their capture-start scheme is what the generic start re-sends to
	 * re-arm the camera, and the lines of the temporary capture buffer
	 * are the line-bundle height a calibration captures with. */
	if (capturestart_scheme != 0)
		rearm_scheme = capturestart_scheme;
	if (tempbuffer_lines != 0)
		calib_bundleheight = tempbuffer_lines;

	if (is_softtrigger_by_esc()) {
		synccmd_extstart = nullptr;
		synccmd_softstart = nullptr;
	}
	if (is_softtrigger_as_internal() && synccmd_softedge != synccmd_internal)
		optflags16 &= (uint8_t)~OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL;
	setup_reset_TG(row->groups);
	return 1;
}

void TAVO_COMMAND::setup_reset_TG(int groups)
{
	auto mark = [](std::initializer_list<command *> list) {
		for (command *c : list)
			c->add_exchange(COMMAND_EXCHANGE_RESETTIMING);
	};
	if (groups & 0x1)
		mark({&ACT, &ASL, &AMD, &EMD, &TRD, &TRD_list, &TMD, &ATP, &SSP, &SSP2, &ESC});
	if (groups & 0x2)
		mark({&NMD, &FBL, &SHT, &EST, &AET, &AET_long});
	if (groups & 0x4)
		mark({&REC, &IPR, &BGD, &BGD_long, &BGP, &BGP_long, &SHP, &SHP_long, &SHD, &SHD_long, &SHM, &LLS});
}

void TAVO_COMMAND::setup_OEM_default(int oem)
{
	if (oem != 1)
		return;
	if (OSS.is_supported() && OSS.is_support('L'))
		OSS.set_valuedefault('L');
	if (OTP.is_supported() && OTP.is_support('P'))
		OTP.set_valuedefault('P');
}

void TAVO_COMMAND::setup_dimension(int width, int height)
{
	if (width > 0)
		sensorwidth = width;
	if (height > 0)
		sensorheight = height;
}

namespace {

/* The colour command type of the first support bit that is set. */
int32_t colortype(int32_t bits)
{
	if (bits & 0x10000)
		return 0x10000;
	if (bits & 0x40000)
		return 0x40000;
	if (bits & 0x20000)
		return 0x20000;
	if (bits & 0x80000)
		return 0x80000;
	if (bits & 0x2)
		return 0xF208;
	if (bits & 0x1)
		return 0xF210;
	return 0;
}

/* Bits per channel of a colour command type; 0 when it names none. */
int colorbits(int32_t type)
{
	switch (type) {
	case 0x10000:
	case 0x20000:
	case 0x80000:
	case 0xF00C:
	case 0xF20C:
	case 0xF40C:
	case 0xF60C:
		return 12;
	case 0x40000:
	case 0xF008:
	case 0xF208:
	case 0xF408:
	case 0xF608:
		return 8;
	case 0xF00A:
	case 0xF20A:
	case 0xF40A:
	case 0xF60A:
		return 10;
	default:
		return 0;
	}
}

} // namespace

void TAVO_COMMAND::set_cmdcolorsupport(CMDTYPE_COLORSUPPORT bits)
{
	cmdcolorsupport = bits;
	cmdcolor = colortype(bits);
	if (optflags17 & OPTFLAGS17_COLORDEFAULTS_KEPT)
		return;
	switch (cmdcolor) {
	case 0x10000:
	case 0x40000:
	case 0x80000:
		OMD.set_valuedefault('P');
		break;
	case 0x20000:
		OMD.set_valuedefault('S');
		break;
	default:
		break; // 0xF208, 0xF210 and none keep the "OMD" default
	}
	const int b = cmdcolor == 0xF210 ? 0 : colorbits(cmdcolor);
	if (b && ADS.is_supported())
		ADS.set_valuedefault(b);
}

int TAVO_COMMAND::get_cmdcolorparam(int bits, int &adsbits, char &omd) const
{
	const int32_t cs = cmdcolorsupport;
	if (cs == 0)
		return 0;
	if (bits == 8) {
		if (cs & 0x40000) {
			adsbits = 8;
			omd = 'P';
		} else if (cs & 0x80000) {
			adsbits = 12;
			omd = 'P';
		} else if (cs & 0x2) {
			adsbits = 8;
			omd = 0;
		} else {
			return 0;
		}
		return 1;
	}
	if (cs & 0x10000) {
		adsbits = 12;
		omd = 'P';
	} else if (cs & 0x20000) {
		adsbits = 12;
		omd = 'S';
	} else if (cs & 0x2) {
		adsbits = 12;
		omd = 0;
	} else {
		return 0;
	}
	return 1;
}

int TAVO_COMMAND::is_support_whitebalancemode(TAVOCMD_WBLTYPE type) const
{
	if (cameramodel != 37)
		return 0;
	for (const TAVOCMD_WBLBANK &e : wbl_banks) {
		if (e.type == TAVOCMD_WBLTYPE_FREE)
			break;
		if (e.type == type)
			return 1;
	}
	return 0;
}

void TAVO_COMMAND::support_colortemperature(int on)
{
	if (on & 1)
		optflags24 |= OPTFLAGS24_COLORTEMPERATURE;
	else
		optflags24 &= (uint8_t)~OPTFLAGS24_COLORTEMPERATURE;
}

int TAVO_COMMAND::get_whitebalance_supporttemperaturerange(double &min, double &max, double &step) const
{
	if (cameramodel != 37)
		return 0;
	const int count = 8;
	int first = -1;
	for (int i = 0; i < count && wbl_banks[i].type != TAVOCMD_WBLTYPE_FREE; ++i) {
		if (wbl_banks[i].type == TAVOCMD_WBLTYPE_COLORTEMPERATURE) {
			first = i;
			break;
		}
	}
	if (first < 0)
		return 0;
	double lo = wbl_banks[first].key, hi = lo, st = 0;
	int previous = first;
	for (int i = first + 1; i < count; ++i) {
		if (wbl_banks[i].type != TAVOCMD_WBLTYPE_COLORTEMPERATURE)
			continue;
		const double key = wbl_banks[i].key;
		if (key < lo)
			lo = key;
		if (key > hi)
			hi = key;
		const double d = key - wbl_banks[previous].key;
		if (st == 0 || d < st)
			st = d;
		previous = i;
	}
	min = lo;
	max = hi;
	step = st;
	return 1;
}

int TAVO_COMMAND::get_whitebalance_userpresetrange(int &first, int &last) const
{
	if (cameramodel != 37)
		return 0;
	first = 1;
	last = 4;
	return 1;
}
