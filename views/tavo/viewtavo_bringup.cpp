/*
 * Bring-up and closing sequences of the TAVO view: at open every command
 * the model has is brought into a known state in one fixed order (its range
 * asked, then its default sent or its value read), the white-balance banks
 * are probed and the command set derives its capabilities; at close one
 * model gets some defaults again. The order is the data list below.
 */
#include "viewtavo.h"

#include <string.h>

#include "zeloerr.h"

namespace {

enum {
	TEXT_BYTES = 64,
	/* Attempts of the "INI" exchange before the bring-up gives up. */
	INI_ATTEMPTS = 20,
};

/* What a row of the bring-up does. */
enum BRINGUP_STEP {
	STEP_END = 0,
	STEP_INI,		// "INI" until the camera answers "INI" (models that ask for it)
	STEP_DEFAULT,		// setup_tavocmd_default of the slot
	STEP_CHANNEL,		// setup_tavocmd_ch_default of the slot
	STEP_GAINPAIR,		// the sensitivity pair SSP/SSP2 and CEG/CEG2
	STEP_WBL,		// "WBL L" with the probe of its banks
	STEP_INITIALUPDATE,	// the command set derives its capabilities
	STEP_EXPOSUREMAX,	// the model's initial exposure maximum
	STEP_AET,		// "AET" and the exposure maximum from its range
	STEP_WAITBACKGROUND,	// the camera's background data of the slot
	STEP_WAITSHADING,	// the camera's shading data of the slot
	STEP_EXPOSUREUPPER,	// the exposure upper limit of models 41 to 47
	STEP_INITIALIZERULE,	// the model's closing rule of the bring-up
};

struct BRINGUP_ROW {
	BRINGUP_STEP step;
	int slot;
};

#define D(member) { STEP_DEFAULT, TAVOCMD_SLOT_##member }
#define C(member) { STEP_CHANNEL, TAVOCMD_SLOT_##member }

const BRINGUP_ROW bringup_rows[] = {
	{ STEP_INI, 0 },
	D(LTV), D(ACT), D(ASL),
	{ STEP_GAINPAIR, 0 },
	C(CEG_ch), C(CEG2_ch), C(CEO_ch),
	D(ESC), D(AMD), D(EMD), D(TDI), D(TMD), D(ATP), D(ATN), D(ACN), D(USO), D(USW), D(USX), D(IIG), D(HVC),
	D(HVN), D(EMG), D(LMD), D(MSL), D(CSW), D(TMP), D(TST), D(TMH), D(NMD), D(FMD), D(TNS), D(SMD), D(SSM),
	D(SPX), D(SHB), D(SVB), D(HLX), D(SHO), D(SHW), D(SVO), D(SVW), D(SAR), D(SHA), D(SVA), D(SHA_char),
	D(LVW), D(LHB), D(LVB), D(FRW), D(FBL), D(SHT), D(EST), D(AET_long), D(FCN), D(RAT), D(PET), D(SFD),
	D(SOP), D(CEC), D(CEO), D(CVG), D(CVO), D(SAG), D(CEG_A), D(CEG_B), D(OMD), D(ADS), D(HLN), D(SYO),
	D(MTX),
	{ STEP_WBL, TAVOCMD_SLOT_WBL_L },
	D(TPS), D(CAI_I), D(CAI_S), D(CAI_H), D(CAI_V), D(CAI_A), D(CAI_B), D(PLP), D(PLS), D(COS), D(PSW),
	D(MST), D(MCG), D(YOF_R), D(YOF_G), D(YOF_B), D(YOP_R), D(YOP_G), D(YOP_B), D(EMC), D(FAN), D(LLS),
	D(OTP), C(OTP_ch), D(OTD), C(OTD_P), D(OTW), C(OTW_P), D(EMW), D(EML), D(EMA), D(EMP), D(UNQ_1),
	D(RAT_long), D(TRD), D(TRD_list), D(LIX), D(FSN), D(ROR), D(SHE_char), D(ATG), D(ATC), D(ATD),
	D(ATD_long), D(PEC), D(OSS), C(OSS_ch), D(OBN), D(TDN), D(SDH), D(SDV), D(DPC), D(CSC), D(ACP), D(TSG),
	D(CPN), D(CSS), C(OTS_P), C(OTS_P_list), D(RGB), D(FRD), D(LSM), D(OPH), D(WMD), D(WRD), D(WET_T),
	D(WET_B), D(UNQ_50), D(ESP), D(ESN), D(OTF), D(SRM), D(SRN), D(SRS), D(SRD), D(SRT), D(DCO), D(DXO),
	D(ASH), D(PSC), D(PMD), D(PGO), D(PGN), D(PGI), D(PGI2), D(PCL), C(OSE_ch), D(LUT), D(LTD), D(DMX),
	D(ATI), D(ATT), D(TTP), D(TTI), D(TTT), D(BFL),
	{ STEP_INITIALUPDATE, 0 },
	{ STEP_EXPOSUREMAX, 0 },
	{ STEP_AET, TAVOCMD_SLOT_AET },
	C(AET_ch), D(IPR), D(AVN), D(REC), D(RCN), D(BGC), D(BGP_long),
	{ STEP_WAITBACKGROUND, TAVOCMD_SLOT_BGP_long },
	D(BGO), D(SHC), D(SHP_long),
	{ STEP_WAITSHADING, TAVOCMD_SLOT_SHP_long },
	D(SHV), D(MBS), D(BGN), D(SHN), D(IFN), D(DEM), D(DEP), D(DEN), D(WPT), D(BLN),
	{ STEP_EXPOSUREUPPER, 0 },
	{ STEP_INITIALIZERULE, 0 },
	{ STEP_END, 0 },
};

#undef D
#undef C

/* The closing sequence of the models whose setup asks for it. */
const int finalize_slots[] = { TAVOCMD_SLOT_SHT, TAVOCMD_SLOT_EST, TAVOCMD_SLOT_NMD, TAVOCMD_SLOT_AMD, -1 };

} // namespace

int viewtavo::setup_tavocmdwbl_default(VIEWERR &err, cmd_long *wbl)
{
	if (!wbl->is_supported())
		return 1;
	if (!setup_tavocmd_default(err, wbl, 0))
		return 0;
	cmd_long *gains[2] = { &tavocmd.YGW_R, &tavocmd.YGW_B };
	int before[2], after[2];
	for (int i = 0; i < 2; i++) {
		if (!inquire_tavocmd(err, gains[i]))
			return 0;
		before[i] = gains[i]->get_value();
	}
	int r = _submit_long(wbl, 8);
	if (r < 0) {
		err = r;
		return 0;
	}
	for (int i = 0; i < 2; i++) {
		if (!inquire_tavocmd(err, gains[i]))
			return 0;
		after[i] = gains[i]->get_value();
	}
	r = _submit_long(wbl, tavocmd.get_WBL_offset_from_blocktop(tavocmd.LMD.get_value(), tavocmd.MTX.get_value()) + 4);
	if (r < 0) {
		err = r;
		return 0;
	}
	for (int i = 0; i < 2; i++) {
		if (!inquire_tavocmd(err, gains[i]))
			return 0;
	}
	tavocmd.support_WBL_bank(0, (TAVOCMD_WBLTYPE)1, 0);
	tavocmd.support_WBL_bank(4, (TAVOCMD_WBLTYPE)3, 5000);
	if (before[0] != after[0] || before[1] != after[1])
		tavocmd.support_WBL_bank(8, (TAVOCMD_WBLTYPE)3, 3200);
	tavocmd.support_WBL_bank(16, (TAVOCMD_WBLTYPE)4, 1);
	tavocmd.support_WBL_bank(20, (TAVOCMD_WBLTYPE)4, 2);
	tavocmd.support_WBL_bank(24, (TAVOCMD_WBLTYPE)4, 3);
	tavocmd.support_WBL_bank(28, (TAVOCMD_WBLTYPE)4, 4);
	return 1;
}

int viewtavo::send_all_tavocmd_at_initialize()
{
	VIEWERR err = 1;
	for (const BRINGUP_ROW *row = bringup_rows; row->step != STEP_END; row++) {
		command *cmd = tavocmd.cmdtable[row->slot];
		switch (row->step) {
		case STEP_INI: {
			if (!(tavocmd.optflags4 & OPTFLAGS4_INITIALIZE_WITH_INI))
				break;
			/* The camera may need a while to come up: "INI" again until it
			 * answers it, within a bound. */
			int last = ZELOERR_WRONGHANDSHAKE;
			int answered = 0;
			for (int i = 0; i < INI_ATTEMPTS && !answered; i++) {
				char reply[TEXT_BYTES];
				const int r = sendrecv(0, 0, "INI", reply, sizeof(reply));
				if (r < 0)
					last = r;
				else if (strcmp(reply, "INI") == 0)
					answered = 1;
				else
					last = ZELOERR_WRONGHANDSHAKE;
			}
			if (!answered)
				return last;
			break;
		}
		case STEP_DEFAULT:
			if (!setup_tavocmd_default(err, cmd, 0))
				return err;
			break;
		case STEP_CHANNEL:
			if (!setup_tavocmd_ch_default(err, cmd, 0))
				return err;
			break;
		case STEP_GAINPAIR:
			if (tavocmd.is_CEG2_effective()) {
				if (tavocmd.SSP2.is_supported()) {
					tavocmd.SSP.add_support(COMMAND_SUPPORT_ALTERNATE);
					if (!setup_tavocmd_default(err, &tavocmd.SSP2, 0))
						return err;
				} else if (!setup_tavocmd_default(err, &tavocmd.SSP, 0)) {
					return err;
				}
				tavocmd.CEG.add_support(COMMAND_SUPPORT_ALTERNATE);
				if (!setup_tavocmd_default(err, &tavocmd.CEG2, 0))
					return err;
			} else {
				if (!setup_tavocmd_default(err, &tavocmd.SSP, 0))
					return err;
				if (tavocmd.SSP2.is_supported())
					tavocmd.SSP2.add_support(COMMAND_SUPPORT_ALTERNATE);
				if (!setup_tavocmd_default(err, &tavocmd.CEG, 0))
					return err;
				if (tavocmd.CEG2.is_supported())
					tavocmd.CEG2.add_textbits(COMMAND_TEXT_VIEWMARK);
			}
			break;
		case STEP_WBL:
			if (!setup_tavocmdwbl_default(err, static_cast<cmd_long *>(cmd)))
				return err;
			break;
		case STEP_INITIALUPDATE:
			tavocmd.initial_update();
			break;
		case STEP_EXPOSUREMAX: {
			const double initial = tavocmd.exposuremax_initial;
			if (initial <= 0)
				break;
			cmd_time &aet = tavocmd.AET;
			double min = 0, max = 0, step = 0;
			aet.get_support_range(min, max, step);
			const int readable = aet.is_readable();
			aet.support_range(min, initial, step);
			const int tries = aet.get_tries();
			aet.set_tries(1);
			err = _submit_real(&aet, initial);
			aet.set_tries(tries);
			if (err >= 0)
				tavocmd.set_exposuretime_max(initial);
			if (readable)
				aet.support_range(min, max, step);
			else
				aet.remove_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
			break;
		}
		case STEP_AET: {
			const int r = setup_tavocmd_default(err, cmd, 0);
			if (!r)
				return err;
			/* Every try went unanswered or refused: the opening goes on,
			 * but the camera is asked again before its exposure is shown. */
			m_exposure_unconfirmed = r < 0 && cmd->is_readable();
			if (cmd->get_rangeform() == 1)
				tavocmd.set_exposuretime_max(tavocmd.AET.get_valuemax());
			break;
		}
		case STEP_WAITBACKGROUND: {
			const int r = wait_backgrounddata_process(static_cast<cmd_long *>(cmd));
			if (r < 0)
				return r;
			break;
		}
		case STEP_WAITSHADING: {
			const int r = wait_shadingcorrectiondata_process(static_cast<cmd_long *>(cmd));
			if (r < 0)
				return r;
			break;
		}
		case STEP_EXPOSUREUPPER:
			if (tavocmd.cameramodel >= 41 && tavocmd.cameramodel <= 47) {
				int32_t min = 0, max = 0, step = 0;
				const int wide = tavocmd.FBL.get_support_range(min, max, step) && max == 0xFFFF;
				if (!wide)
					tavocmd.exposuretime_upper = 1;
				else
					tavocmd.exposuretime_upper = tavocmd.cameramodel == 46 ? 60 : 10;
			}
			break;
		case STEP_INITIALIZERULE:
			if (tavocmd.initialize_rule == 98) {
				VIEWERR ignored = 1;
				_submit_char(&tavocmd.IPR, 'F', 0);
				command *forced[] = { &tavocmd.AMD, &tavocmd.SMD, &tavocmd.ACN,
						      &tavocmd.BGC, &tavocmd.SHC, &tavocmd.IPR };
				for (command *c : forced)
					setup_tavocmd_default(ignored, c, 1);
				tavocmd.IPR.set_value('I');
			} else if (tavocmd.initialize_rule == 100) {
				VIEWERR ignored = 1;
				_submit_char(&tavocmd.AMD, 'L', 0);
				_submit_char(&tavocmd.FRD, 'F', 0);
				setup_tavocmd_default(ignored, &tavocmd.AMD, 1);
				setup_tavocmd_default(ignored, &tavocmd.FRD, 1);
			}
			break;
		case STEP_END:
			break;
		}
	}
	return 1;
}

int viewtavo::send_all_tavocmd_at_finalize()
{
	if (tavocmd.finalizemode != 1)
		return 1;
	for (const int *slot = finalize_slots; *slot >= 0; slot++) {
		VIEWERR ignored = 1;
		setup_tavocmd_default(ignored, tavocmd.cmdtable[*slot], 0);
	}
	return 1;
}
