// The IIDC feature layer: the IIDC camera operations of grabbase3 over the
// camera's control and status registers (features raw and absolute, the
// Format 7 mode table, sensor mode, scan speed, bit depth, triggers, cooler,
// shutter, EM gain, output trigger, stamps, device buffers) and over the
// vendor registers the per-model initialisers place in register slots. The
// raw register primitives are the transport subclass's (grabiidcusb).
// Sources by concern: grabiidc.cpp (life, model selection, versions, the
// plain answers), grabiidc_feature.cpp (features, cooler, shutter),
// grabiidc_vendor.cpp (the slot-backed operations), grabiidc_models.cpp (the
// per-model initialisers), grabiidc_accessory.cpp (optical block, focus
// stage, grabber-side properties, block messages); the model table is
// camerainfo.cpp.
#pragma once

#include <stdint.h>

#include "grabimpl.h"

class grabiidc_callback;
struct camerainfo_row;

// A vendor register the initialisers place: its address and what it allows.
struct IIDCREGSLOT
{
	enum { READABLE = 1, WRITABLE = 2, BOTH = 3 };
	uint64_t address;
	uint8_t flags;

	bool readable() const { return (flags & READABLE) != 0; }
	bool writable() const { return (flags & WRITABLE) != 0; }
	void set(uint64_t a, uint8_t f)
	{
		address = a;
		flags = f;
	}
};

// One Format 7 mode of the camera (index = mode number).
struct IIDCVMODE
{
	uint32_t csrbase;	// address of the mode's Format 7 block, 0 unknown
	uint32_t oemword;	// 0; 0x80000000 not offered; bit 30: reserved for one OEM mode
	int32_t readout;	// 1 normal, else the special readout's sensor mode
	int32_t scanspeed;
	int32_t binning;	// 0x10000 added: vertical only
	int32_t binningbits;
	int32_t dynamicrange;	// 1: no high dynamic range switch
	int32_t timingexposure;
	// Cached Format 7 inquiries (0 not cached).
	int32_t datatype;
	int32_t hposunit, vposunit, hunit, vunit;
	int32_t maxwidth, maxheight;
};

// The back-focus stage's stored positions: one memory register per entry,
// the position in its upper (selector 1) or lower (0) half.
class qvtxml_regwordarray
{
public:
	qvtxml_regwordarray(int count, uint64_t first, uint64_t stride, uint8_t selector, uint8_t flags);
	~qvtxml_regwordarray();

	qvtxml_regwordarray(const qvtxml_regwordarray &) = delete;
	qvtxml_regwordarray &operator=(const qvtxml_regwordarray &) = delete;

	uint8_t flags;
	int count;
	uint64_t *addresses;
	uint8_t *selectors;
};

// One 4-bit binning code per sensor line, eight lines to a word, line 0 in
// the top nibble.
class _MULTILINE_BINNING
{
public:
	explicit _MULTILINE_BINNING(int lines);
	~_MULTILINE_BINNING();

	_MULTILINE_BINNING(const _MULTILINE_BINNING &) = delete;
	_MULTILINE_BINNING &operator=(const _MULTILINE_BINNING &) = delete;

	int lines;
	int words;
	uint32_t *table;
};

// The gating attributes some cameras have (kind 4): interval, delay and
// width minimum, maximum and step.
struct IIDCGATING
{
	int32_t kind;
	double value[9];
};

class grabiidc : public grabimpl
{
public:
	// Codes of the layer's own answers.
	enum : int32_t {
		ERR_NOTWRITABLE = (int32_t)0x80000823,
		ERR_NOTREADABLE = (int32_t)0x80000824,
		ERR_NOPROPERTY = (int32_t)0x80000825,
		ERR_EXPOSURENOTEFFECTIVE = (int32_t)0x80000831,
		ERR_FAILREADCAMERA = (int32_t)0x83001002,
		ERR_OPTICSUNPLUGGED = (int32_t)0x83001005,
	};
	// Feature ids.
	enum {
		FEATURE_GAIN = 2,
		FEATURE_SHUTTER = 14,
		FEATURE_TEMPERATURE = 15,
		FEATURE_OPTICALFILTER = 16,
		FEATURE_GAMMA = 17,
		FEATURE_BRIGHTNESS = 18,
		FEATURE_TARGETTEMPERATURE = 21,
		FEATURE_FRAMERATE = 256,
		FEATURE_TRIGGERDELAY = 257,
	};
	static constexpr int MAXMODES = 32;
	static constexpr int REGTABLE = 17;

	grabiidc();
	~grabiidc() override;

	// Selects the camera's row of the model table and runs its initialiser:
	// 1, or 0 for a camera the table does not know.
	virtual int initialize(const char *text);
	virtual int uninitialize();
	// Pairs this grabber with `slave` both ways.
	int set_slave_grabimpl(grabiidc *slave);
	grabiidc *get_master() const { return m_master; }

	// Dotted versions part by part from the left, as many parts as `b` has.
	static int is_version_geq(const char *a, const char *b);
	static int is_version_lss(const char *a, const char *b) { return !is_version_geq(a, b); }
	// Model patterns: '*' any rest, '?' any one character, '#' a digit.
	static int match_model(const char *pattern, const char *model);
	static int is_use_oemcutoff_size();
	// The row of the model table for this model and version, or null.
	static const camerainfo_row *find_camerainfo(const char *model, const char *version);

	// The layer's own virtual operations.
	virtual int iidc_on_setfeaturevalue(int id, double value);
	virtual int iidc_getpropertyattr_triggertimes(double &min, double &max, double &step, double &def);
	virtual int iidc_getpropertyvalue_triggertimes(double &value);
	virtual int iidc_setpropertyvalue_triggertimes(double value);
	virtual int iidc_getpropertyvalue_timing_readouttime(double &value) = 0;
	virtual int iidc_getpropertyvalue_internalframerate(double &value) = 0;
	virtual int iidc_getpropertyvalue_internal_frameinterval(double &value) = 0;
	virtual int iidc_getvertpixelcount(int &value);
	virtual int iidc_getpropertyattr_framebundle(double &min, double &max, double &step, double &def);
	virtual int iidc_getpropertyvalue_framebundle(double &value);
	virtual int iidc_setpropertyvalue_framebundle(double value);
	virtual int iidc_getpropertyattr_triggermultiframe_count(double &min, double &max, double &step, double &def);
	virtual int iidc_getpropertyvalue_triggermultiframe_count(double &value);
	virtual int iidc_setpropertyvalue_triggermultiframe_count(double value);
	virtual int iidc_writereg_triggermodesource(int value);
	virtual int is_conversionfactor_effective();
	virtual int iidc_getpropertyvalue_conversioncoeff(double &value);
	virtual int iidc_getpropertyvalue_conversionoffset(double &value);
	virtual int iidc_getpropertyattr_timing_frameskipnumber(double &min, double &max, double &step, double &def);
	virtual int iidc_getpropertyvalue_timing_frameskipnumber(double &value);
	virtual int iidc_setpropertyvalue_timing_frameskipnumber(double value);
	virtual int setup_format7reg(int mode) = 0;
	virtual int iidc_regwriteblock(uint64_t offset, const uint32_t *data, uint32_t bytes) = 0;
	virtual int iidc_regreadblock(uint64_t offset, uint32_t *data, uint32_t bytes) = 0;
	virtual int iidc_regreadtext(uint64_t offset, char *text, uint32_t bytes) = 0;
	virtual int iidc_nodewrite(uint64_t offset, uint32_t value) = 0;
	virtual int iidc_noderead(uint64_t offset, uint32_t &value) = 0;
	virtual int iidc_nodewrite_settimeout(int ms);
	virtual int iidc_lockdebugaddress() = 0;
	virtual int iidc_unlockdebugaddress() = 0;
	virtual int is_exposuretime_effective() = 0;

	// grabbase3 operations of the layer.
	int iidc_precapture(int mode) override;
	int iidc_getsupportsensormode(int &value) override;
	int iidc_getsensormode(int &value) override;
	int iidc_setsensormode(int value) override;
	int iidc_setsensormodeex(int mode, int speed, int third, int fourth) override;
	int iidc_getscanspeedmax(int &value) override;
	int iidc_getscanspeed(int &value) override;
	int iidc_setscanspeed(int value) override;
	int iidc_getscanspeeddefault(int &value) override;
	int iidc_getsupportbinning(int &value) override;
	int iidc_getsupportcolortype(int &value) override;
	int iidc_getcolortype(int &value) override;
	int iidc_setcolortype(int value) override;
	int iidc_getsupportbitsperchannel(int &value) override;
	int iidc_getbitsperchannel(int &value) override;
	int iidc_setbitsperchannel(int value) override;
	int iidc_getsupportacquiretrigger(int &value) override;
	int iidc_getacquiretrigger(int &value) override;
	int iidc_setacquiretrigger(int value) override;
	int iidc_clearacquiretrigger(int value) override;
	int iidc_getsupportimagecorrect(int &value) override;
	int iidc_getimagecorrect(int &value) override;
	int iidc_setimagecorrect(int value) override;
	int iidc_clearimagecorrect(int value) override;
	int iidc_getfeatureinfo(int id, int &flags, double &min, double &max, double &step, double &def) override;
	int iidc_getfeaturevalue(int id, double &value) override;
	int iidc_setfeaturevalue(int id, double value) override;
	int iidc_getsupportmechanicalshutter(int &value) override;
	int iidc_getmechanicalshutter(int &value) override;
	int iidc_setmechanicalshutter(int value) override;
	int iidc_getsupportsensorcooler(int &value) override;
	int iidc_getsensorcoolerswitch(int &value) override;
	int iidc_setsensorcoolerswitch(int value) override;
	int iidc_getsensorcoolerfan(int &value) override;
	int iidc_setsensorcoolerfan(int value) override;
	int iidc_getsensorcoolerstatus(int &value) override;
	int iidc_getcoolingmethod(int &value) override;
	int iidc_getsupportdynamicrangemode(int &value) override;
	int iidc_getdynamicrangemode(int &value) override;
	int iidc_setdynamicrangemode(int value) override;
	int iidc_getsupportoutputtriggerpolarity(int &value) override;
	int iidc_getdefaultoutputtriggerpolarity(int &value) override;
	int iidc_getoutputtriggerpolarity(int &value) override;
	int iidc_setoutputtriggerpolarity(int value) override;
	int iidc_getsupporttimingexposure(int &value) override;
	int iidc_gettimingexposure(int &value) override;
	int iidc_getexposuretimecontrol(int &value) override;
	int iidc_setexposuretimecontrol(int value) override;
	int iidc_getsupportoutputtriggerkind(int &value) override;
	int iidc_getoutputtriggerkind(int &value) override;
	int iidc_setoutputtriggerkind(int value) override;
	int iidc_clear_timestamp(int value) override;
	int iidc_clear_framestamp(int value) override;
	int iidc_clear_camerastamp(int value) override;
	int iidc_setacquirenumber(int value) override;
	int iidc_use_multiline_binning(int a0, int a1, int a2, int a3, int a4, int a5) override;
	int iidc_unuse_multiline_binning() override;
	int iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc_getsupportframebundlemode(int &value) override;
	int iidc_getframebundlemode(int &value) override;
	int iidc_setframebundlemode(int value) override;
	int suspend_capture(int value) override;
	int resume_capture() override;
	int support_streamtype(streamtype value) override;
	int get_maxallocatesize() override;
	int is_support_devicereset() override;
	int inquiry_grabareaunit(GRABAREAUNIT &value) override;
	int inquiry_grabarea(GRABAREA &value) override;
	int inquiry_grablineunit(GRABLINEUNIT &value) override;
	int iidc_setfgtrigger(int value) override;
	int iidc_emgainwarning_statussupport(int &value) override;
	int iidc_get_emgainwarning_status(int &value) override;
	int iidc_get_emgainwarning_maxlevel(int &value) override;
	int iidc_set_emgainwarning_level(int value) override;
	int iidc_get_emgainwarning_level(int &value) override;
	int iidc_set_emgainwarning_alarm(int value) override;
	int iidc_get_emgainwarning_alarm(int &value) override;
	int iidc_get_emgainprotect_maxframes(int &value) override;
	int iidc_set_emgainprotect_frames(int value) override;
	int iidc_get_emgainprotect_frames(int &value) override;
	int iidc_getsupport_realemgain(int &value) override;
	int iidc_get_realemgain(double &value) override;
	int iidc_getsupport_mastertrigger(int &value) override;
	int iidc_set_mastertrigger_setup(uint32_t value) override;
	int iidc_set_mastertrigger_interval(int value) override;
	int iidc_getsupport_readoutdirection(int &value) override;
	int iidc_get_readoutdirection(int &value) override;
	int iidc_set_readoutdirection(int value) override;
	int iidc_getsupportdevicebuffernumber(double &min, double &max, double &step) override;
	int iidc_getdevicebuffernumber(int &value) override;
	int iidc_setdevicebuffernumber(int value) override;
	int firetrigger(int value) override;
	int iidc_getdataframebytes(int &value) override;
	int get_numberof_tdistage(int &value) override;
	int get_gatingattr(_GATINGATTR &value) override;
	int set_oem_mode(int value) override;
	int get_oem_mode(int &value) override;
	int get_oemcutoff_size(int &value) override;
	int zeloreg_read(int index, uint32_t &value) override;
	int zeloreg_write(int index, uint32_t value, uint32_t mask) override;
	int support_triggerpolarity(int value) override;
	int set_triggerpolarity(int value) override;
	int set_interfacetrigger(int value) override;
	int abandon_frame(int value) override;
	int initializeslave() override;
	int support_triggersyncmode(int value) override;
	int set_triggersyncmode(int value) override;
	int get_triggersyncmode(int &value) override;
	int setupcomm(const char *value) override;
	int settimeoutcomm(int value) override;
	int sendrecvcomm(const char *command, char *reply, int bytes) override;
	int sendcomm_bin(const char *data, int bytes) override;
	int recvcomm(char *reply, int bytes) override;
	int recvcomm_bin(char *data, int bytes, char *end) override;
	int cancel_recvcomm() override;
	int set_fps_binning(int value) override;
	int set_fps_triggermode(int value) override;
	int suspend_trigger() override;
	int resume_trigger() override;
	int set_triggerinterval(double value) override;
	int get_triggerinterval(double &value) override;
	int set_triggerperiod(double value) override;
	int get_triggerperiod(double &value) override;
	int get_allocated_framecount() override;
	int on_interrupt_lostframe() override;
	int is_capture_ready() override;

	// Grabber-side properties and block messages (grabiidc_accessory.cpp).
	int get_zeloprop_attr(int id, double &min, double &max, double &step, double &def) override;
	int get_zeloprop_value(int id, double &value) override;
	int set_zeloprop_value(int id, double value) override;
	_graberr dispatch_putblock(_grabmsg_indexblock *message) override;
	_graberr dispatch_getblock(_grabmsg_indexblock *message) override;

	// Accessories.
	int iidc_getpropertyvalue_opticalblock_status(uint32_t &value);
	int initialize_iidc2();
	int iidc_getpropertyvalue_stagepos_current(uint32_t &value);
	int iidc_setpropertyvalue_stagepos_storetomemory(int index);

	// Layer internals the subclass and tests read.
	int update_iidc_feature_inq();
	int _iidc_getvmode();
	int iidc_getsubarraysize(int binning, int &width, int &height);
	int iidc_getcoolingstatus(int &value);
	int setup_supportfooter(int alternate);
	int setup_supportoutputtrigger();
	int _initialize_advanced_feature();
	const IIDCVMODE &get_vmode(int index) const { return m_vmode[index]; }
	int get_vmodecount() const { return m_vmodecount; }
	int get_modelkind() const { return m_modelkind; }
	int get_coolerkind() const { return m_coolerkind; }
	int get_binningsteps() const { return m_binningsteps; }
	int get_topset() const { return m_depthset[1]; }
	int get_slowset() const { return m_depthset[0]; }
	int get_currentbinning() const { return m_binning; }
	const _MULTILINE_BINNING *get_multilinebinning() const { return m_multiline; }

	// The model table's initialisers (grabiidc_models.cpp).
	int initialize_tavo_1394a();
	int initialize_tavo2();
	int initialize_tavo2bt();
	int initialize_tavo_1394b(const camerainfo_row *row, const char *version);
	int initialize_k7003();
	int initialize_k78018();
	int initialize_k38971();
	int initialize_luvarix2(const camerainfo_row *row, const char *model, const char *version);
	int initialize_kelto40(const camerainfo_row *row, const char *model, const char *version);
	int initialize_kelto28(const camerainfo_row *row, const char *model, const char *version);
	int initialize_keltoqx();
	int initialize_k12852();
	int initialize_k31557();
	int initialize_k57813();
	int initialize_kelto36u(const camerainfo_row *row, const char *version);
	int initialize_ingaas(const camerainfo_row *row, const char *model, const char *version);
	int initialize_k30910_57();

protected:
	// Feature registers of an id; false for an id the layer does not know.
	struct featureregs
	{
		uint32_t inquiry, control, absolute;
		int present;
	};
	bool feature_registers(int id, featureregs &regs);
	int read_slot(const IIDCREGSLOT &slot, uint32_t &value, int32_t missing);
	int write_slot(const IIDCREGSLOT &slot, uint32_t value, int32_t missing);
	// The absolute-value block of a feature, 0 when it cannot be read.
	uint32_t absolute_block(uint32_t reg);
	int read_float(uint32_t node, double &value);
	// The generic Format 7 loop of the initialisers; `speed` 0 takes the
	// per-mode default of kelto28.
	int generic_modes(int readout, int speed, int timing, uint32_t modeinq);
	int read_format_inquiry(uint32_t &formatinq, uint32_t &modeinq);
	void set_triggertimes_range(int min, int max, int step, int def);
	void set_footer3000();
	void set_coolerslot();
	void set_imagecorrection();
	void set_acquiretrigger(uint32_t support);
	uint32_t csr_base(int mode);
	static int binning_of(int i, int steps);
	// The leading number of a version text.
	static int atoi_major(const char *v);
	// Property id helpers of the accessories.
	int stage_attr(double &min, double &max, double &step, double &def);
	int linebundle_attr(double &min, double &max, double &step, double &def);

public:
	// Camera state (from the model table and the initialisers).
	int32_t m_modelkind;
	int32_t m_coolerkind;
	int32_t m_coolersubkind;
	int32_t m_binningsteps;
	int32_t m_scanspeedmax, m_scanspeed, m_scanspeeddefault;
	int32_t m_binning;
	int32_t m_sensormodesupport;
	int32_t m_sensormode;
	int32_t m_depthset[2];		// below the top speed, at the top speed
	int32_t m_depthdefault[2];
	int32_t m_oemmode;
	int32_t m_oemcutoffsize;
	int32_t m_capturemode;		// as iidc_precapture stored it
	uint32_t m_featureinq[2];	// FEATURE_HI_INQ, FEATURE_LO_INQ
	int32_t m_featureinqread[2];
	double m_exposuremin, m_exposurestep, m_exposuredefault;
	int32_t m_exposuredefault_is_min;
	double m_triggerdelaystep;
	int32_t m_round100ns;
	struct
	{
		int32_t id;
		int32_t enabled;
		double value, min, max, def, step;
	} m_emulated;
	int32_t m_triggertimes[4];	// minimum, maximum, step, default
	int32_t m_triggertimescurrent;
	int32_t m_softtrigger;		// supported
	int32_t m_softtriggeriidc;	// through SOFTWARE_TRIGGER (else 0x4008)
	int32_t m_tdistages;
	int32_t m_coolerstatus;
	uint64_t m_coolerstatustick; // monotonic ms
	int32_t m_coolerstatusvalid;

	// Flags the initialisers set.
	int32_t m_triggerextension;
	int32_t m_multiframecount;
	int32_t m_vertpixelcount;
	int32_t m_coolingstatusflag;
	int32_t m_cooleroverride;
	int32_t m_targettemperature;
	int32_t m_fanflag;
	int32_t m_nofooter;
	int32_t m_alternatefooter;
	int32_t m_specialdepth;
	int32_t m_fx3;
	int32_t m_cameracounter;
	int32_t m_mode15variants;
	int32_t m_timestampon, m_framestampon;
	uint32_t m_stampsupport;	// bits 31 time, 30 frame, 29 camera
	uint32_t m_acquiretriggersupport;
	int32_t m_emgainalarm, m_emgainmaxlevel, m_emgainlevel, m_emgainstatussupport;
	int32_t m_emgainprotectmax, m_emgainprotectframes;
	int32_t m_emgainstatus;
	uint64_t m_emgainstatustick; // monotonic ms
	int32_t m_emgainstatusvalid;
	int32_t m_commtimeout;

	// Format 7 modes.
	IIDCVMODE m_vmode[MAXMODES];
	int32_t m_vmodecount;

	// Register slots.
	IIDCREGSLOT m_reg_sensormode, m_reg_dynamicrange, m_reg_bitdepth, m_reg_acquiretrigger, m_reg_imagecorrect;
	IIDCREGSLOT m_reg_outtrigpolinq, m_reg_outtrigpol, m_reg_outtrigenable;
	IIDCREGSLOT m_reg_outtrigdelay[3], m_reg_outtrigperiod[3];
	IIDCREGSLOT m_reg_frameskip, m_reg_coolerctrl, m_reg_emgainwarning, m_reg_emgainprotect, m_reg_realemgain;
	IIDCREGSLOT m_reg_mastertriggersetup, m_reg_mastertriggerinterval;
	IIDCREGSLOT m_reg_footer, m_reg_stampctrl, m_reg_timestamp, m_reg_framestamp, m_reg_camerastamp;
	IIDCREGSLOT m_reg_devbufrange, m_reg_devbufcurrent, m_reg_devbufready;
	IIDCREGSLOT m_reg_readoutdirection, m_reg_tempstatus, m_reg_specialdepth;
	IIDCREGSLOT m_reg_opticalstatus, m_reg_stagepos, m_reg_stagecurrent, m_reg_stagelast, m_reg_stagespeed;
	IIDCREGSLOT m_reg_memoryselect;
	IIDCREGSLOT m_regtable[REGTABLE];
	uint64_t m_stageminreg, m_stagemaxreg;
	uint32_t m_stagemin, m_stagemax;
	uint32_t m_opticalstatus;
	uint64_t m_opticalstatustick; // monotonic ms
	int32_t m_opticalstatusvalid;

	qvtxml_regwordarray *m_memorytable;
	_MULTILINE_BINNING *m_multiline;
	IIDCGATING *m_gating;
	grabiidc_callback *m_callbackobj;
	grabiidc *m_master;
};
