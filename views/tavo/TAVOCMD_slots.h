/*
 * The command table of TAVO_COMMAND: one row per slot, in slot order, with
 * the member name, the command class, the attribute word (the property
 * groups a change makes stale), the command name the camera knows, the
 * suffix and, for the text classes, the text size.
 *
 * TAVOCMD_SLOTS(ROW) expands ROW once per slot; TAVOCMD.h declares the
 * members and the slot numbers from it and TAVOCMD_table.cpp the data rows
 * the constructor builds the commands from, so the three cannot disagree.
 * The classes with a fixed command name (cmd_AMD, cmd_SAR, cmd_ADS, cmd_MBS,
 * cmd_DXS, cmd_LTD, cmd_DMX) build name and attribute word themselves; their
 * rows repeat them.
 */
#pragma once

// clang-format off
#define TAVOCMD_SLOTS(TAVOCMD_SLOT) \
	TAVOCMD_SLOT(ACT,        cmd_char,        0x0,       "ACT",     "",    0) \
	TAVOCMD_SLOT(ASL,        cmd_char,        0x901,     "ASL",     "",    0) \
	TAVOCMD_SLOT(AMD,        cmd_AMD,         0x10006,   "AMD",     "",    0) \
	TAVOCMD_SLOT(EMD,        cmd_char,        0x2,       "EMD",     "",    0) \
	TAVOCMD_SLOT(TDI,        cmd_char,        0x0,       "TDI",     "",    0) \
	TAVOCMD_SLOT(TMD,        cmd_char,        0x2,       "TMD",     "",    0) \
	TAVOCMD_SLOT(ATP,        cmd_char,        0x2,       "ATP",     "",    0) \
	TAVOCMD_SLOT(ATN,        cmd_long,        0x2,       "ATN",     "",    0) \
	TAVOCMD_SLOT(TDN,        cmd_long,        0x2,       "TDN",     "",    0) \
	TAVOCMD_SLOT(ESC,        cmd_char,        0x2,       "ESC",     "",    0) \
	TAVOCMD_SLOT(ACN,        cmd_long,        0x0,       "ACN",     "",    0) \
	TAVOCMD_SLOT(USO,        cmd_long,        0x2,       "USO",     "",    0) \
	TAVOCMD_SLOT(USW,        cmd_long,        0x4,       "USW",     "",    0) \
	TAVOCMD_SLOT(USX,        cmd_long,        0x4,       "USX",     "",    0) \
	TAVOCMD_SLOT(MGS,        cmd_long,        0x2,       "MGS",     "",    0) \
	TAVOCMD_SLOT(MON,        cmd_noparam,     0x0,       "MON",     "",    0) \
	TAVOCMD_SLOT(ACQ,        cmd_noparam,     0x0,       "ACQ",     "",    0) \
	TAVOCMD_SLOT(CAN,        cmd_noparam,     0x0,       "CAN",     "",    0) \
	TAVOCMD_SLOT(ASH,        cmd_char,        0x20,      "ASH",     "",    0) \
	TAVOCMD_SLOT(IIG,        cmd_long,        0x10,      "IIG",     "",    0) \
	TAVOCMD_SLOT(HVC,        cmd_char,        0x10,      "HVC",     "",    0) \
	TAVOCMD_SLOT(HVN,        cmd_long,        0x10,      "HVN",     "",    0) \
	TAVOCMD_SLOT(EMG,        cmd_long,        0x10,      "EMG",     "",    0) \
	TAVOCMD_SLOT(LMD,        cmd_char,        0x40,      "LMD",     "",    0) \
	TAVOCMD_SLOT(CSW,        cmd_char,        0x80,      "CSW",     "",    0) \
	TAVOCMD_SLOT(TMP,        cmd_real,        0x80,      "TMP",     "",    0) \
	TAVOCMD_SLOT(TST,        cmd_long,        0x80,      "TST",     "",    0) \
	TAVOCMD_SLOT(TMH,        cmd_real,        0x80,      "TMH",     "",    0) \
	TAVOCMD_SLOT(NMD,        cmd_char,        0x4,       "NMD",     "",    0) \
	TAVOCMD_SLOT(FBL,        cmd_long,        0x4,       "FBL",     "",    0) \
	TAVOCMD_SLOT(SHT,        cmd_long,        0x4,       "SHT",     "",    0) \
	TAVOCMD_SLOT(EST,        cmd_long,        0x4,       "EST",     "",    0) \
	TAVOCMD_SLOT(HLN,        cmd_long,        0x10004,   "HLN",     "",    0) \
	TAVOCMD_SLOT(HLX,        cmd_long,        0x10004,   "HLX",     "",    0) \
	TAVOCMD_SLOT(AET_long,   cmd_long,        0x4,       "AET",     "",    0) \
	TAVOCMD_SLOT(FCN,        cmd_long,        0x4,       "FCN",     "",    0) \
	TAVOCMD_SLOT(AET,        cmd_time,        0x4,       "AET",     "",    0) \
	TAVOCMD_SLOT(AET_ch,     cmd_time_ch,     0x4,       "AET",     "/",   0) \
	TAVOCMD_SLOT(RAT,        cmd_time,        0x0,       "RAT",     "",    0) \
	TAVOCMD_SLOT(PET,        cmd_time,        0x0,       "PET",     "",    0) \
	TAVOCMD_SLOT(FMD,        cmd_char,        0x1,       "FMD",     "",    0) \
	TAVOCMD_SLOT(SSP,        cmd_char,        0x20800,   "SSP",     "",    0) \
	TAVOCMD_SLOT(SSP2,       cmd_char,        0x20800,   "SSP",     "",    0) \
	TAVOCMD_SLOT(TNS,        cmd_long,        0x800,     "TNS",     "",    0) \
	TAVOCMD_SLOT(SMD,        cmd_char,        0x30404,   "SMD",     "",    0) \
	TAVOCMD_SLOT(SSM,        cmd_char,        0x30404,   "SSM",     "",    0) \
	TAVOCMD_SLOT(SPX,        cmd_long,        0x30404,   "SPX",     "",    0) \
	TAVOCMD_SLOT(SHB,        cmd_long,        0x30404,   "SHB",     "",    0) \
	TAVOCMD_SLOT(SVB,        cmd_long,        0x30404,   "SVB",     "",    0) \
	TAVOCMD_SLOT(SHO,        cmd_long,        0x400,     "SHO",     "",    0) \
	TAVOCMD_SLOT(SHW,        cmd_long,        0x30404,   "SHW",     "",    0) \
	TAVOCMD_SLOT(SVO,        cmd_long,        0x400,     "SVO",     "",    0) \
	TAVOCMD_SLOT(SVW,        cmd_long,        0x30404,   "SVW",     "",    0) \
	TAVOCMD_SLOT(SAR,        cmd_SAR,         0x30404,   "SAR",     "",    0) \
	TAVOCMD_SLOT(SAR_char,   cmd_char,        0x30404,   "SAR",     "",    0) \
	TAVOCMD_SLOT(SHA,        cmd_textlist,    0x30404,   "SHA",     "",    3) \
	TAVOCMD_SLOT(SVA,        cmd_textlist,    0x30404,   "SVA",     "",    3) \
	TAVOCMD_SLOT(SHA_char,   cmd_char,        0x20400,   "SHA",     "",    0) \
	TAVOCMD_SLOT(LVW,        cmd_long,        0x30404,   "LVW",     "",    0) \
	TAVOCMD_SLOT(LHB,        cmd_long,        0x30404,   "LHB",     "",    0) \
	TAVOCMD_SLOT(LVB,        cmd_long,        0x30404,   "LVB",     "",    0) \
	TAVOCMD_SLOT(FRW,        cmd_long,        0x20400,   "FRW",     "",    0) \
	TAVOCMD_SLOT(SFD,        cmd_char,        0x20400,   "SFD",     "",    0) \
	TAVOCMD_SLOT(SOP,        cmd_char,        0x20400,   "SOP",     "",    0) \
	TAVOCMD_SLOT(CEC,        cmd_char,        0x100,     "CEC",     "",    0) \
	TAVOCMD_SLOT(CEG,        cmd_long,        0x100,     "CEG",     "",    0) \
	TAVOCMD_SLOT(CEG2,       cmd_long,        0x100,     "CEG",     "",    0) \
	TAVOCMD_SLOT(CEG_ch,     cmd_long_ch,     0x100,     "CEG",     "/",   0) \
	TAVOCMD_SLOT(CEG2_ch,    cmd_long_ch,     0x100,     "CEG",     "/",   0) \
	TAVOCMD_SLOT(CEO,        cmd_long,        0x100,     "CEO",     "",    0) \
	TAVOCMD_SLOT(CEO_ch,     cmd_long_ch,     0x100,     "CEO",     "/",   0) \
	TAVOCMD_SLOT(CVG,        cmd_long,        0x100,     "CVG",     "",    0) \
	TAVOCMD_SLOT(CVO,        cmd_long,        0x100,     "CVO",     "",    0) \
	TAVOCMD_SLOT(SAG,        cmd_char,        0x100,     "SAG",     "",    0) \
	TAVOCMD_SLOT(CEG_A,      cmd_long,        0x100,     "CEG",     "/A",  0) \
	TAVOCMD_SLOT(CEG_B,      cmd_long,        0x100,     "CEG",     "/B",  0) \
	TAVOCMD_SLOT(ADS,        cmd_ADS,         0x2022000, "ADS",     "",    0) \
	TAVOCMD_SLOT(REC,        cmd_char,        0x1000,    "REC",     "",    0) \
	TAVOCMD_SLOT(RCN,        cmd_long,        0x1000,    "RCN",     "",    0) \
	TAVOCMD_SLOT(BGC,        cmd_char,        0x1000,    "BGC",     "",    0) \
	TAVOCMD_SLOT(BGO,        cmd_long,        0x1000,    "BGO",     "",    0) \
	TAVOCMD_SLOT(BGS,        cmd_noparam,     0x1000,    "BGS",     "",    0) \
	TAVOCMD_SLOT(BGS_char,   cmd_char,        0x1000,    "BGS",     "",    0) \
	TAVOCMD_SLOT(SYO,        cmd_char,        0x1000,    "SYO",     "",    0) \
	TAVOCMD_SLOT(MTX,        cmd_char,        0x200,     "MTX",     "",    0) \
	TAVOCMD_SLOT(WBL_L,      cmd_long,        0x200,     "WBL L",   "",    0) \
	TAVOCMD_SLOT(WBL_S,      cmd_long,        0x200,     "WBL S",   "",    0) \
	TAVOCMD_SLOT(WBL,        cmd_char,        0x200,     "WBL",     "",    0) \
	TAVOCMD_SLOT(TPS,        cmd_long,        0x0,       "TPS",     "",    0) \
	TAVOCMD_SLOT(OMD,        cmd_char,        0x34000,   "OMD",     "",    0) \
	TAVOCMD_SLOT(CAI_I,      cmd_long,        0x0,       "CAI I",   "",    0) \
	TAVOCMD_SLOT(CAI_S,      cmd_long,        0x0,       "CAI S",   "",    0) \
	TAVOCMD_SLOT(CAI_H,      cmd_long,        0x0,       "CAI H",   "",    0) \
	TAVOCMD_SLOT(CAI_V,      cmd_long,        0x0,       "CAI V",   "",    0) \
	TAVOCMD_SLOT(CAI_A,      cmd_long,        0x0,       "CAI A",   "",    0) \
	TAVOCMD_SLOT(CAI_B,      cmd_long,        0x0,       "CAI B",   "",    0) \
	TAVOCMD_SLOT(CAI_D,      cmd_text,        0x0,       "CAI D",   "",    64) \
	TAVOCMD_SLOT(FRT,        cmd_time,        0x0,       "FRT",     "",    0) \
	TAVOCMD_SLOT(SCA,        cmd_long,        0x0,       "SCA",     "",    0) \
	TAVOCMD_SLOT(PLP,        cmd_long,        0x0,       "PLP",     "",    0) \
	TAVOCMD_SLOT(PLS,        cmd_char,        0x0,       "PLS",     "",    0) \
	TAVOCMD_SLOT(COS,        cmd_long,        0x0,       "COS",     "",    0) \
	TAVOCMD_SLOT(PSW,        cmd_char,        0x0,       "PSW",     "",    0) \
	TAVOCMD_SLOT(MST,        cmd_rgblong,     0x4,       "MST",     "",    0) \
	TAVOCMD_SLOT(SHT_R,      cmd_long,        0x4,       "SHT",     "/R",  0) \
	TAVOCMD_SLOT(SHT_G,      cmd_long,        0x4,       "SHT",     "/G",  0) \
	TAVOCMD_SLOT(SHT_B,      cmd_long,        0x4,       "SHT",     "/B",  0) \
	TAVOCMD_SLOT(AET_R,      cmd_time,        0x4,       "AET",     "/R",  0) \
	TAVOCMD_SLOT(AET_G,      cmd_time,        0x4,       "AET",     "/G",  0) \
	TAVOCMD_SLOT(AET_B,      cmd_time,        0x4,       "AET",     "/B",  0) \
	TAVOCMD_SLOT(RAT_R,      cmd_time,        0x0,       "RAT",     "/R",  0) \
	TAVOCMD_SLOT(RAT_G,      cmd_time,        0x0,       "RAT",     "/G",  0) \
	TAVOCMD_SLOT(RAT_B,      cmd_time,        0x0,       "RAT",     "/B",  0) \
	TAVOCMD_SLOT(MCG,        cmd_rgblong,     0x100,     "MCG",     "",    0) \
	TAVOCMD_SLOT(YGN_R,      cmd_long,        0x0,       "YGN",     "/R",  0) \
	TAVOCMD_SLOT(YGN_G,      cmd_long,        0x0,       "YGN",     "/G",  0) \
	TAVOCMD_SLOT(YGN_B,      cmd_long,        0x0,       "YGN",     "/B",  0) \
	TAVOCMD_SLOT(YOF_R,      cmd_long,        0x0,       "YOF",     "/R",  0) \
	TAVOCMD_SLOT(YOF_G,      cmd_long,        0x0,       "YOF",     "/G",  0) \
	TAVOCMD_SLOT(YOF_B,      cmd_long,        0x0,       "YOF",     "/B",  0) \
	TAVOCMD_SLOT(YOP_R,      cmd_long,        0x0,       "YOP",     "/R",  0) \
	TAVOCMD_SLOT(YOP_G,      cmd_long,        0x0,       "YOP",     "/G",  0) \
	TAVOCMD_SLOT(YOP_B,      cmd_long,        0x0,       "YOP",     "/B",  0) \
	TAVOCMD_SLOT(YGW_R,      cmd_long,        0x0,       "YGW",     "/R",  0) \
	TAVOCMD_SLOT(YGW_G,      cmd_long,        0x0,       "YGW",     "/G",  0) \
	TAVOCMD_SLOT(YGW_B,      cmd_long,        0x0,       "YGW",     "/B",  0) \
	TAVOCMD_SLOT(ADJ_ST,     cmd_long,        0x0,       "ADJ ST",  "",    0) \
	TAVOCMD_SLOT(CAI_O,      cmd_text,        0x0,       "CAI O",   "",    64) \
	TAVOCMD_SLOT(CAI_C,      cmd_text,        0x0,       "CAI C",   "",    64) \
	TAVOCMD_SLOT(CAI_N,      cmd_text,        0x0,       "CAI N",   "",    64) \
	TAVOCMD_SLOT(CAI_N_1,    cmd_text,        0x0,       "CAI N",   "/1",  64) \
	TAVOCMD_SLOT(INF,        cmd_text,        0x0,       "INF",     "",    64) \
	TAVOCMD_SLOT(EMC,        cmd_char,        0x10,      "EMC",     "",    0) \
	TAVOCMD_SLOT(FAN,        cmd_char,        0x80,      "FAN",     "",    0) \
	TAVOCMD_SLOT(BGD,        cmd_noparam,     0x1000,    "BGD",     "",    0) \
	TAVOCMD_SLOT(BGD_long,   cmd_long,        0x1000,    "BGD",     "",    0) \
	TAVOCMD_SLOT(BGP,        cmd_noparam,     0x1000,    "BGP",     "",    0) \
	TAVOCMD_SLOT(BGP_long,   cmd_long,        0x1000,    "BGP",     "",    0) \
	TAVOCMD_SLOT(BGQ,        cmd_char,        0x1000,    "BGQ",     "",    0) \
	TAVOCMD_SLOT(BGE,        cmd_long,        0x1000,    "BGE",     "",    0) \
	TAVOCMD_SLOT(SHC,        cmd_char,        0x1000,    "SHC",     "",    0) \
	TAVOCMD_SLOT(SHM,        cmd_noparam,     0x1000,    "SHM",     "",    0) \
	TAVOCMD_SLOT(SHM_long,   cmd_long,        0x1000,    "SHM",     "",    0) \
	TAVOCMD_SLOT(SHS,        cmd_noparam,     0x1000,    "SHS",     "",    0) \
	TAVOCMD_SLOT(SHS_char,   cmd_char,        0x1000,    "SHS",     "",    0) \
	TAVOCMD_SLOT(SHD,        cmd_noparam,     0x1000,    "SHD",     "",    0) \
	TAVOCMD_SLOT(SHD_long,   cmd_long,        0x1000,    "SHD",     "",    0) \
	TAVOCMD_SLOT(SHP,        cmd_noparam,     0x1000,    "SHP",     "",    0) \
	TAVOCMD_SLOT(SHP_long,   cmd_long,        0x1000,    "SHP",     "",    0) \
	TAVOCMD_SLOT(SHQ,        cmd_char,        0x1000,    "SHQ",     "",    0) \
	TAVOCMD_SLOT(SHE,        cmd_long,        0x1000,    "SHE",     "",    0) \
	TAVOCMD_SLOT(SHV,        cmd_long,        0x1000,    "SHV",     "",    0) \
	TAVOCMD_SLOT(LLS,        cmd_long,        0x10,      "LLS",     "",    0) \
	TAVOCMD_SLOT(OTP,        cmd_char,        0x8,       "OTP",     "",    0) \
	TAVOCMD_SLOT(OTP_ch,     cmd_char_ch,     0x8,       "OTP",     "/",   0) \
	TAVOCMD_SLOT(OTD,        cmd_time,        0x8,       "OTD",     "",    0) \
	TAVOCMD_SLOT(OTD_P,      cmd_time_ch,     0x8,       "OTD",     "/P",  0) \
	TAVOCMD_SLOT(OTW,        cmd_time,        0x8,       "OTW",     "",    0) \
	TAVOCMD_SLOT(OTW_P,      cmd_time_ch,     0x8,       "OTW",     "/P",  0) \
	TAVOCMD_SLOT(IPR,        cmd_char,        0x1000,    "IPR",     "",    0) \
	TAVOCMD_SLOT(AVN,        cmd_long,        0x1000,    "AVN",     "",    0) \
	TAVOCMD_SLOT(EMW,        cmd_char,        0x8000,    "EMW",     "",    0) \
	TAVOCMD_SLOT(EML,        cmd_long,        0x8000,    "EML",     "",    0) \
	TAVOCMD_SLOT(EMA,        cmd_char,        0x8000,    "EMA",     "",    0) \
	TAVOCMD_SLOT(EMP,        cmd_long,        0x8000,    "EMP",     "",    0) \
	TAVOCMD_SLOT(ORG,        cmd_text,        0x0,       "ORG",     "",    32) \
	TAVOCMD_SLOT(CAI_T,      cmd_text,        0x0,       "CAI T",   "",    32) \
	TAVOCMD_SLOT(CAI_T_1,    cmd_text,        0x0,       "CAI T",   "/1",  32) \
	TAVOCMD_SLOT(VER,        cmd_text,        0x0,       "VER",     "",    16) \
	TAVOCMD_SLOT(VER_1,      cmd_text,        0x0,       "VER",     "/1",  16) \
	TAVOCMD_SLOT(UNQ_1,      cmd_text,        0x0,       "UNQ 1",   "",    8) \
	TAVOCMD_SLOT(RAT_long,   cmd_long,        0x10000,   "RAT",     "",    0) \
	TAVOCMD_SLOT(ATT,        cmd_long,        0x2,       "ATT",     "",    0) \
	TAVOCMD_SLOT(ATI,        cmd_char,        0x2,       "ATI",     "",    0) \
	TAVOCMD_SLOT(TTP,        cmd_char,        0x2,       "TTP",     "",    0) \
	TAVOCMD_SLOT(TTT,        cmd_long,        0x2,       "TTT",     "",    0) \
	TAVOCMD_SLOT(TTI,        cmd_char,        0x2,       "TTI",     "",    0) \
	TAVOCMD_SLOT(BFL,        cmd_long,        0x20,      "BFL",     "",    0) \
	TAVOCMD_SLOT(TRD,        cmd_char,        0x2,       "TRD",     "",    0) \
	TAVOCMD_SLOT(TRD_list,   cmd_textlist,    0x2,       "TRD",     "",    3) \
	TAVOCMD_SLOT(MSL,        cmd_char,        0x40,      "MSL",     "",    0) \
	TAVOCMD_SLOT(CLK,        cmd_long,        0x0,       "CLK",     "",    0) \
	TAVOCMD_SLOT(MBS,        cmd_MBS,         0x30404,   "MBS",     "",    0) \
	TAVOCMD_SLOT(LIX,        cmd_char,        0x20400,   "LIX",     "",    0) \
	TAVOCMD_SLOT(FSN,        cmd_long,        0x10000,   "FSN",     "",    0) \
	TAVOCMD_SLOT(ROR,        cmd_char,        0x1000,    "ROR",     "",    0) \
	TAVOCMD_SLOT(SHE_char,   cmd_char,        0x801,     "SHE",     "",    0) \
	TAVOCMD_SLOT(ATG,        cmd_char,        0x2,       "ATG",     "",    0) \
	TAVOCMD_SLOT(ATC,        cmd_char,        0x2,       "ATC",     "",    0) \
	TAVOCMD_SLOT(ATD,        cmd_time,        0x4,       "ATD",     "",    0) \
	TAVOCMD_SLOT(ATD_long,   cmd_long,        0x4,       "ATD",     "",    0) \
	TAVOCMD_SLOT(OSS,        cmd_char,        0x8,       "OSS",     "",    0) \
	TAVOCMD_SLOT(OSS_list,   cmd_textlist,    0x8,       "OSS",     "",    3) \
	TAVOCMD_SLOT(OSS_ch,     cmd_textlist_ch, 0x8,       "OSS",     "/",   3) \
	TAVOCMD_SLOT(PEC,        cmd_char,        0x1000,    "PEC",     "",    0) \
	TAVOCMD_SLOT(BGN,        cmd_long,        0x1000,    "BGN",     "",    0) \
	TAVOCMD_SLOT(BGM,        cmd_noparam,     0x0,       "BGM",     "",    0) \
	TAVOCMD_SLOT(SHN,        cmd_long,        0x1000,    "SHN",     "",    0) \
	TAVOCMD_SLOT(CC1,        cmd_noparam,     0x0,       "CC1",     "",    0) \
	TAVOCMD_SLOT(OBN,        cmd_long,        0x34000,   "OBN",     "",    0) \
	TAVOCMD_SLOT(IFN,        cmd_long,        0x1000,    "IFN",     "",    0) \
	TAVOCMD_SLOT(DCE,        cmd_char,        0x4,       "DCE",     "",    0) \
	TAVOCMD_SLOT(SDV,        cmd_SDHV,        0x30404,   "SDV",     "",    0) \
	TAVOCMD_SLOT(SDH,        cmd_SDHV,        0x30404,   "SDH",     "",    0) \
	TAVOCMD_SLOT(DPC,        cmd_long,        0x0,       "DPC",     "",    0) \
	TAVOCMD_SLOT(CSC,        cmd_char,        0x2,       "CSC",     "",    0) \
	TAVOCMD_SLOT(ACP,        cmd_char,        0x2,       "ACP",     "",    0) \
	TAVOCMD_SLOT(DVI,        cmd_long,        0x0,       "DVI",     "",    0) \
	TAVOCMD_SLOT(TSG,        cmd_long,        0x20400,   "TSG",     "",    0) \
	TAVOCMD_SLOT(CPN,        cmd_long,        0x20400,   "CPN",     "",    0) \
	TAVOCMD_SLOT(TRG,        cmd_noparam,     0x0,       "TRG",     "",    0) \
	TAVOCMD_SLOT(CST,        cmd_noparam,     0x0,       "CST",     "",    0) \
	TAVOCMD_SLOT(CSS,        cmd_char,        0x80,      "CSS",     "",    0) \
	TAVOCMD_SLOT(OTS_P,      cmd_char_ch,     0x8,       "OTS",     "/P",  0) \
	TAVOCMD_SLOT(OTS_P_list, cmd_textlist_ch, 0x8,       "OTS",     "/P",  5) \
	TAVOCMD_SLOT(PSC,        cmd_char,        0x800000,  "PSC",     "",    0) \
	TAVOCMD_SLOT(PMD,        cmd_char,        0x800000,  "PMD",     "",    0) \
	TAVOCMD_SLOT(PGN,        cmd_long,        0x800000,  "PGN",     "",    0) \
	TAVOCMD_SLOT(PGO,        cmd_char,        0x800000,  "PGO",     "",    0) \
	TAVOCMD_SLOT(PGI,        cmd_long,        0x800000,  "PGI",     "",    0) \
	TAVOCMD_SLOT(PGI2,       cmd_long,        0x800000,  "PGI",     "",    0) \
	TAVOCMD_SLOT(FRD,        cmd_char,        0x2,       "FRD",     "",    0) \
	TAVOCMD_SLOT(WRD,        cmd_char,        0x1,       "WRD",     "",    0) \
	TAVOCMD_SLOT(LSM,        cmd_char,        0x2,       "LSM",     "",    0) \
	TAVOCMD_SLOT(OPH,        cmd_long2,       0x2,       "OPH",     "",    0) \
	TAVOCMD_SLOT(ECP,        cmd_long_real,   0x40000,   "ECP",     "",    0) \
	TAVOCMD_SLOT(ECP2,       cmd_long5,       0x40000,   "ECP2",    "",    0) \
	TAVOCMD_SLOT(RGB,        cmd_char,        0x2,       "RGB",     "",    0) \
	TAVOCMD_SLOT(SSW,        cmd_hexlong,     0x0,       "SSW",     "",    0) \
	TAVOCMD_SLOT(SSW_1,      cmd_hexlong,     0x0,       "SSW",     "/1",  0) \
	TAVOCMD_SLOT(SSW_2,      cmd_hexlong,     0x0,       "SSW",     "/2",  0) \
	TAVOCMD_SLOT(HSW,        cmd_long,        0x0,       "HSW",     "",    0) \
	TAVOCMD_SLOT(WET_T,      cmd_time,        0x4,       "WET",     "/T",  0) \
	TAVOCMD_SLOT(WET_B,      cmd_time,        0x4,       "WET",     "/B",  0) \
	TAVOCMD_SLOT(WMD,        cmd_char,        0x2,       "WMD",     "",    0) \
	TAVOCMD_SLOT(UNQ_50,     cmd_long4,       0x400,     "UNQ 50",  "",    0) \
	TAVOCMD_SLOT(ESP,        cmd_char,        0x2,       "ESP",     "",    0) \
	TAVOCMD_SLOT(ESN,        cmd_long,        0x0,       "ESN",     "",    0) \
	TAVOCMD_SLOT(OTF,        cmd_char,        0x8,       "OTF",     "",    0) \
	TAVOCMD_SLOT(SRM,        cmd_char,        0x400,     "SRM",     "",    0) \
	TAVOCMD_SLOT(SRN,        cmd_long,        0x400,     "SRN",     "",    0) \
	TAVOCMD_SLOT(SRS,        cmd_long,        0x400,     "SRS",     "",    0) \
	TAVOCMD_SLOT(SRD,        cmd_char,        0x400,     "SRD",     "",    0) \
	TAVOCMD_SLOT(SRT,        cmd_long,        0x400,     "SRT",     "",    0) \
	TAVOCMD_SLOT(DCO,        cmd_char,        0x2000000, "DCO",     "",    0) \
	TAVOCMD_SLOT(DXO,        cmd_char,        0x2000000, "DXO",     "",    0) \
	TAVOCMD_SLOT(DXC,        cmd_noparam,     0x1000,    "DXC",     "",    0) \
	TAVOCMD_SLOT(DXS,        cmd_DXS,         0x1000,    "DXS",     "",    0) \
	TAVOCMD_SLOT(DXW,        cmd_long2,       0x1000,    "DXW",     "",    0) \
	TAVOCMD_SLOT(DXA,        cmd_long,        0x1000,    "DXA",     "",    0) \
	TAVOCMD_SLOT(LUT,        cmd_char,        0x1000,    "LUT",     "",    0) \
	TAVOCMD_SLOT(LTD,        cmd_LTD,         0x1000,    "LTD",     "",    0) \
	TAVOCMD_SLOT(LTP,        cmd_long,        0x1000,    "LTP",     "",    0) \
	TAVOCMD_SLOT(PCL,        cmd_char,        0x1000,    "PCL",     "",    0) \
	TAVOCMD_SLOT(OSE_ch,     cmd_textlist_ch, 0x8,       "OSE",     "/",   4) \
	TAVOCMD_SLOT(CFG,        cmd_long,        0x0,       "CFG",     "",    0) \
	TAVOCMD_SLOT(DEM,        cmd_char,        0x2,       "DEM",     "",    0) \
	TAVOCMD_SLOT(DEP,        cmd_char,        0x2,       "DEP",     "",    0) \
	TAVOCMD_SLOT(DEN,        cmd_long,        0x2,       "DEN",     "",    0) \
	TAVOCMD_SLOT(WPT,        cmd_char,        0x80,      "WPT",     "",    0) \
	TAVOCMD_SLOT(BLN,        cmd_long,        0x10000,   "BLN",     "",    0) \
	TAVOCMD_SLOT(DMX,        cmd_DMX,         0x1000,    "DMX",     "",    0) \
	TAVOCMD_SLOT(LTV,        cmd_text,        0x0,       "LTV",     "",    16)
// clang-format on
