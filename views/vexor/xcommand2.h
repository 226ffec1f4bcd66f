/*
 * Command objects of the gen-2 line-scan cameras (VEXOR2).
 *
 * One object per camera command: it builds the texts that set, query and
 * send the default of its command, parses the camera's replies (also
 * replies to another command that carry its value, the "linked" form),
 * keeps the camera's value, records the supported values and decides
 * whether a new value has to be sent at all. VEXOR2_COMMAND owns one object
 * per command and its model setups fill in what each model supports.
 *
 * Texts are written whole into the caller's buffer or refused with
 * ZELOERR_INVALIDPARAM; replies are read within their length; indexes that
 * replies fill are checked against the tables they index.
 */
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "array.h"
#include "cmdtype.h"

/* Attributes: a setting, a query (the bare mnemonic asks), an indexed query. */
enum : int32_t
{
	CMD2ATTR_SET = 1,
	CMD2ATTR_QUERY = 2,
	CMD2ATTR_INDEXED = 3,
};
typedef int32_t cmd2attr;

/* flags */
enum : uint8_t
{
	CMD2_READABLE = 0x01,
	CMD2_WRITABLE = 0x02,
	CMD2_SUPPORTED = 0x03,
	CMD2_VOLATILE = 0x04, // changes by itself: always sent, always queried
	CMD2_DATASTREAM = 0x08,
	CMD2_ACCESSREADY = 0x10,
	CMD2_ACCESSBUSY = 0x20,
	CMD2_LINKED = 0x40,   // read from the reply of another command
	CMD2_VIEWMARK = 0x80, // the views' own mark
};

/* sendflags */
enum : uint8_t
{
	CMD2_ALWAYSSEND = 0x01,
	CMD2_RESENDONCE = 0x08,
};

/* initflags */
enum : int32_t
{
	CMD2_INITIALISED = 0x1,
	CMD2_QUERIED = 0x2, // last_query_tick holds the time of a reply
};

/* A span of sensor pixels by start and width, and by first and last pixel. */
struct LINE_REGION
{
	int32_t start;
	int32_t width;
};
struct LINE_REGIONPOS
{
	int32_t start;
	int32_t end;
};

/* The support rule of an integer parameter: range and step, or the list when the step is 0. */
int xcommand2_supports(int32_t min, int32_t max, int32_t step, const array_long &list, int32_t v);

class xcommand2
{
public:
	xcommand2(cmd2type type, cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	virtual ~xcommand2();

	xcommand2(const xcommand2 &) = delete;
	xcommand2 &operator=(const xcommand2 &) = delete;

	virtual int set_timeout(int timeout);
	/* The query text and its length; 0 without a query; ZELOERR_INVALIDPARAM when it does not fit. */
	virtual int get_query_text(char *buffer, int size) const;
	/* The text that sets the defaults; 1, ZELOERR_UNREACH without one, ZELOERR_INVALIDPARAM when it does not fit. */
	virtual int get_defaultsetting_text(char *buffer, int size) const = 0;
	virtual int check_response(const char *reply) const;
	/* Parses the reply (at most length characters of a terminated text) to this command. */
	virtual int interpret_response(const char *reply, int length);
	/* Parses a reply to the command this one is linked to. */
	virtual int interpret_response(xcommand2 *from, const char *reply, int length);
	virtual void set_defaultvalue_to_allparameter() = 0;
	virtual int get_timeout() const;

	int is_readable() const { return (flags & CMD2_READABLE) != 0; }
	int is_writable() const { return (flags & CMD2_WRITABLE) != 0; }
	/* Either access bit. */
	int is_supported() const { return (flags & CMD2_SUPPORTED) != 0; }
	void set_supported() { flags |= CMD2_SUPPORTED; }
	/* Query only (1) or set only (2). */
	void set_access(uint8_t bits) { flags = (uint8_t)((flags & ~CMD2_SUPPORTED) | (bits & CMD2_SUPPORTED)); }
	void link_to(xcommand2 *command, int index)
	{
		linked = command;
		linked_index = index;
		flags |= CMD2_LINKED;
	}
	const char *get_mnemonic() const { return mnemonic; }

	uint8_t flags;
	uint8_t sendflags;
	int32_t initflags;
	cmd2type type;
	cmd2attr attr;
	const char *mnemonic;
	const char *suffix;
	int32_t mnemonic_length;
	int32_t suffix_length;
	int32_t timeout;
	int32_t attempts;
	int32_t groups_value;
	int32_t groups_attr;
	uint64_t last_query_tick; // the view's clock (monotonic ms)
	int32_t query_cache_ms;
	xcommand2 *linked;
	int32_t linked_index;

protected:
	/* settable only, volatile, resend-once or always-send: send whatever the value. */
	int is_submit_forced() const;
	/* mnemonic + suffix. */
	int put_bare(char *buffer, int size) const;
	/* The texts of the integer classes: mnemonic, values, suffix; 1 or ZELOERR_INVALIDPARAM. */
	int put_values(char *buffer, int size, const int32_t *values, int n) const;
	/* mnemonic, number, suffix; the length. */
	int put_indexed(char *buffer, int size, int index) const;
	/* Field `index` of a linked reply (comma-separated, at most 15 characters); false when missing. */
	static bool linked_field(const char *reply, int length, int index, char field[16]);
};

/* A command without values; keeps its reply text. */
class cmd2_xnoparam : public xcommand2
{
public:
	using xcommand2::interpret_response;
	cmd2_xnoparam(cmd2attr attr, int groups, int size, const char *mnemonic, const char *suffix);
	~cmd2_xnoparam() override;

	int get_query_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	void set_defaultvalue_to_allparameter() override {}
	virtual int get_submit_text(char *buffer, int size) const;

	const char *get_text() const { return replybuffer; }
	void set_text(const char *text);
	int get_buffersize() const { return buffersize; }

protected:
	char *replybuffer;
	char *secondbuffer;
	int32_t buffersize;
};

/* "?CAI T", "?VER": the reply echoes the mnemonic without its first character; the text after the echo is kept. */
class cmd2_x14inq : public cmd2_xnoparam
{
public:
	using xcommand2::interpret_response;
	cmd2_x14inq(cmd2attr attr, int groups, int size, const char *mnemonic, const char *suffix);
	int interpret_response(const char *reply, int length) override;
};

/* Calibration data status: forward and, with twostatus, backward. */
class cmd2_xQFn : public cmd2_xnoparam
{
public:
	using xcommand2::interpret_response;
	cmd2_xQFn(cmd2attr attr, int groups, int size, const char *mnemonic, const char *suffix);
	int interpret_response(const char *reply, int length) override;
	int get_forward_status() const { return forward_status; }
	int get_backward_status() const { return backward_status; }
	int32_t twostatus;
	int32_t modeflag;

private:
	int32_t forward_status;
	int32_t backward_status;
};

/* Status replies that the views may parse with these: one leading integer. */
class cmd2_xWF : public cmd2_xnoparam
{
public:
	using xcommand2::interpret_response;
	cmd2_xWF(cmd2attr attr, int groups, int size, const char *mnemonic, const char *suffix);
	int interpret_response(const char *reply, int length) override;
	int get_status() const { return status; }

protected:
	int32_t status;
};

class cmd2_xSR : public cmd2_xWF
{
public:
	cmd2_xSR(cmd2attr attr, int groups, int size, const char *mnemonic, const char *suffix);
};

/* Three temperature readings. */
class cmd2_xMT : public cmd2_xnoparam
{
public:
	using xcommand2::interpret_response;
	cmd2_xMT(cmd2attr attr, int groups, int size, const char *mnemonic, const char *suffix);
	int interpret_response(const char *reply, int length) override;
	int get_reading(int i) const { return i >= 0 && i < 3 ? readings[i] : 0; }

private:
	int32_t readings[3];
};

/* One integer. */
class cmd2_xlong1 : public xcommand2
{
public:
	using xcommand2::interpret_response;
	cmd2_xlong1(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);

	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(xcommand2 *from, const char *reply, int length) override;
	void set_defaultvalue_to_allparameter() override { value = valuedefault; }
	virtual int check_submit(int v) const;
	virtual int get_submit_text(char *buffer, int size, int v) const;

	void support_range(int min, int max, int step);
	void support_range(int min, int max, int step, int valuedefault);
	/* The default, then further values up to a 0 that ends the list. */
	void support_mode(int valuedefault, ...);
	int get_support_range(int32_t &min, int32_t &max, int32_t &step, int32_t &valuedefault) const;
	const array_long *get_support_array() const { return supportlist.count() ? &supportlist : nullptr; }
	void set_value(int v) { value = v; }
	int32_t get_value() const { return value; }
	void set_valuedefault(int v) { valuedefault = v; }
	int32_t get_valuedefault() const { return valuedefault; }
	int is_support(int v) const { return xcommand2_supports(min, max, step, supportlist, v); }

protected:
	int32_t value;
	int32_t min, max, step;
	int32_t valuedefault;
	array_long supportlist;
	const char *format;
};

/* Intensity judgement of a calibration target: "OK" 1, "NG" 2. */
class cmd2_xBJ : public cmd2_xlong1
{
public:
	cmd2_xBJ(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int get_query_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	using cmd2_xlong1::interpret_response;
	void set_targetindex(int i) { targetindex = i; }
	int get_judgmentresult() const { return judgmentresult; }
	int get_judgment(int i) const { return i >= 0 && i < 2 ? judgment[i] : 0; }

private:
	int32_t targetindex;
	int32_t judgmentresult;
	int32_t judgment[2];
};

/* Calibration-used flags of a calibration memory. */
class cmd2_xQH : public cmd2_xlong1
{
public:
	cmd2_xQH(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int get_query_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	using cmd2_xlong1::interpret_response;
	void get_calibration_mode(int &v, int &flag_a, int &flag_b) const;

private:
	int32_t usedflag_a;
	int32_t usedflag_b;
};

/* Two to four integers, each with its own range; the command is supported once every parameter has one. */
template <int N>
class cmd2_xlongn : public xcommand2
{
public:
	cmd2_xlongn(cmd2type type, cmd2attr attr, int groups, const char *mnemonic, const char *suffix);

	int get_defaultsetting_text(char *buffer, int size) const override;
	void set_defaultvalue_to_allparameter() override;

	void support_range(int i, int min, int max, int step);
	void support_range(int i, int min, int max, int step, int valuedefault);
	int get_support_range(int i, int32_t &min, int32_t &max, int32_t &step, int32_t &valuedefault) const;
	void set_valuedefault(int i, int v)
	{
		if (in(i))
			p[i].valuedefault = v;
	}
	int32_t get_valuedefault(int i) const { return in(i) ? p[i].valuedefault : 0; }
	int32_t get_value(int i) const { return in(i) ? p[i].value : 0; }
	void set_value(int i, int v)
	{
		if (in(i))
			p[i].value = v;
	}
	int is_support(int i, int v) const { return in(i) && xcommand2_supports(p[i].min, p[i].max, p[i].step, p[i].supportlist, v); }
	const array_long *get_support_array(int i) const { return in(i) && p[i].supportlist.count() ? &p[i].supportlist : nullptr; }

protected:
	static bool in(int i) { return i >= 0 && i < N; }
	int submit_needed(const int32_t *v) const;
	void store(const int32_t *v)
	{
		for (int i = 0; i < N; i++)
			p[i].value = v[i];
	}
	int put(char *buffer, int size, const int32_t *v) const { return put_values(buffer, size, v, N); }
	void mark_range(int i);

	int32_t rangemask;
	struct param
	{
		int32_t value, min, max, step, valuedefault;
		array_long supportlist;
	} p[N];
	const char *format;
};

class cmd2_xlong2 : public cmd2_xlongn<2>
{
public:
	cmd2_xlong2(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	void set_values(int a, int b)
	{
		const int32_t v[2] = {a, b};
		store(v);
	}
	virtual int check_submit(int a, int b) const;
	virtual int get_submit_text(char *buffer, int size, int a, int b) const;
	/* The default of parameter i, then further values up to a 0. */
	void support_mode(int i, int valuedefault, ...);
};

class cmd2_xBG2 : public cmd2_xlong2
{
public:
	cmd2_xBG2(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int32_t binningflag;
};

/* Active lines of a multi-line sensor (top line, height); with stepadjust the steps follow the binning. */
class cmd2_xTI : public cmd2_xlong2
{
public:
	cmd2_xTI(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	void set_defaultvalue_to_allparameter() override;
	void change_step(int s);
	int32_t stepadjust;
};

class cmd2_xlong3 : public cmd2_xlongn<3>
{
public:
	cmd2_xlong3(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	void set_values(int a, int b, int c)
	{
		const int32_t v[3] = {a, b, c};
		store(v);
	}
	virtual int check_submit(int a, int b, int c) const;
	virtual int get_submit_text(char *buffer, int size, int a, int b, int c) const;
};

class cmd2_xlong4 : public cmd2_xlongn<4>
{
public:
	cmd2_xlong4(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	void set_values(int a, int b, int c, int d)
	{
		const int32_t v[4] = {a, b, c, d};
		store(v);
	}
	virtual int check_submit(int a, int b, int c, int d) const;
	virtual int get_submit_text(char *buffer, int size, int a, int b, int c, int d) const;
};

/*
 * The decimal text of a value with at most d digits after the point,
 * truncated, trailing zeros removed but one ("600.0", "0.012", "-5.5");
 * its length or ZELOERR_INVALIDPARAM (no room, or no finite value that an
 * integer part can carry).
 */
int make_decimaltext(double value, int digits, char *buffer, int size);

/* A time or rate as a real number. */
class cmd2_xtime : public xcommand2
{
public:
	using xcommand2::interpret_response;
	cmd2_xtime(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);

	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(xcommand2 *from, const char *reply, int length) override;
	void set_defaultvalue_to_allparameter() override { value = valuedefault; }
	virtual void support_range(double min, double max, double step);
	virtual void support_range(double min, double max, double step, double valuedefault);
	virtual double get_value() const { return value; }

	int get_support_range(double &min, double &max, double &step, double &valuedefault) const;
	void set_value(double x) { value = x; }
	void set_valuedefault(double x) { valuedefault = x; }
	double get_valuedefault() const { return valuedefault; }
	int is_support(double x) const { return min <= x && x <= max; }
	int make_timestring(double x, char *buffer, int size) const { return make_decimaltext(x, decimals, buffer, size); }
	virtual int check_submit(double x) const;
	virtual int get_submit_text(char *buffer, int size, double x) const;

	int32_t decimals;

protected:
	double value;
	double min, max, step;
	double valuedefault;
	const char *format;
};

/* A time command whose range follows the binning (index 0, 1, 2 for binning 1, 2, 4). */
class cmd2_xtime_bin : public cmd2_xtime
{
public:
	cmd2_xtime_bin(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	void set_defaultvalue_to_allparameter() override;
	double get_value() const override;
	virtual int get_support_realrange(double &min, double &max, double &step, double &valuedefault) const;

	void support_range_bin(int index, double min, double max);
	void set_binning_value(int binning);
	int32_t perbinning;

protected:
	int32_t binindex;
	double binmin[3];
	double binmax[3];
};

/* A binning-ranged time command with a special range. */
class cmd2_xtime_sp1 : public cmd2_xtime_bin
{
public:
	cmd2_xtime_sp1(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int get_support_realrange(double &min, double &max, double &step, double &valuedefault) const override;
	void support_range_sp1(double min, double max);
	void enable_spmode(int on);
	int get_spmode() const { return spmode; }

private:
	int32_t spmode;
	double spmin, spmax;
};

/* Test pattern: switch, polarity, kind and one data value per kind (0, 1, 2, 3, 8). */
class cmd2_xTP : public xcommand2
{
public:
	enum
	{
		KINDS = 5
	};
	cmd2_xTP(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int get_defaultsetting_text(char *buffer, int size) const override;
	void set_defaultvalue_to_allparameter() override;

	void support_range_switch(int valuedefault, ...);
	void support_range_polarity(int valuedefault, ...);
	void support_range_kind(int valuedefault, ...);
	void support_range_data(int kindindex, int min, int max, int step, int valuedefault);
	int get_support_range_data(int kindindex, int32_t &min, int32_t &max, int32_t &step, int32_t &valuedefault) const;
	int get_switch_value() const { return sel[0].value; }
	int get_polarity_value() const { return sel[1].value; }
	int get_kind_value() const { return sel[2].value; }
	int get_data_value() const { return data[get_cmd_kindindex(sel[2].value)].value; }
	int get_data_value(int kind) const { return data[get_cmd_kindindex(kind)].value; }
	void get_values(int &sw, int &polarity, int &kind, int &d) const;
	void set_values(int sw, int polarity, int kind, int d);
	static int get_cmd_kindvalue(int index);
	static int get_cmd_kindindex(int kind);
	int is_support(int field, int v) const;
	int is_support_data(int kind, int v) const;
	int get_submit_text(char *buffer, int size, int sw, int polarity, int kind, int d) const;

	/* The format of the set text. */
	const char *get_format() const { return format; }

private:
	void support_list(int which, int valuedefault, va_list args);

	int32_t rangemask;
	struct selector
	{
		int32_t value, min, max, valuedefault;
		array_long supportlist;
	} sel[3];
	struct datum
	{
		int32_t value, min, max, step, valuedefault;
	} data[KINDS];
	const char *format;
};

/* Shading calibration target: 1, or a user level. */
class cmd2_xCM : public xcommand2
{
public:
	cmd2_xCM(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int get_defaultsetting_text(char *buffer, int size) const override;
	void set_defaultvalue_to_allparameter() override;

	void support_target(int valuedefault, ...);
	void support_userset_range(int min, int max, int step, int valuedefault);
	int get_support_range_userset(int32_t &min, int32_t &max, int32_t &step, int32_t &valuedefault) const;
	int is_support_target(int t) const { return targetlist.contains(t); }
	int is_support_userset(int v) const;
	int set_values(int target, int level);
	int check_submit(int target, int level) const;
	int get_submit_text(char *buffer, int size, int target, int level) const;
	int get_target() const { return target; }
	int get_targetdefault() const { return targetdefault; }
	int get_userlevel() const { return userlevel; }
	const array_long &get_targetlist() const { return targetlist; }

	/* The format of the set text. */
	const char *get_format() const { return format; }

private:
	int32_t target, targetdefault;
	array_long targetlist;
	int32_t userlevel, usermin, usermax, userstep, userdefault;
	const char *format;
};

/* Internal line rate with a run (1), stop (2) or reverse (3) mode in the sign. */
class cmd2_xSS : public xcommand2
{
public:
	cmd2_xSS(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int get_defaultsetting_text(char *buffer, int size) const override;
	void set_defaultvalue_to_allparameter() override;

	void support_range_mode(int valuedefault, ...);
	void support_range_speed(double min, double max, double step, double valuedefault);
	int get_support_range_speed(double &min, double &max, double &step, double &valuedefault) const;
	void set_value_mode(int m) { mode = m; }
	int get_value_mode() const { return mode; }
	void set_value_speed(double s) { speed = s; }
	double get_value_speed() const { return speed; }
	int is_support_mode(int m) const { return modelist.contains(m); }
	int is_support_speed(double x) const;
	int is_support(double x) const;
	static double get_ss_value(int mode, double speed);
	int make_timestring(double x, char *buffer, int size) const { return make_decimaltext(x, decimals, buffer, size); }
	int check_submit(int mode, double speed) const;
	int get_submit_text(char *buffer, int size, int mode, double speed) const;
	const array_long &get_modelist() const { return modelist; }

	int32_t decimals;
	int32_t followbinning;

	/* The format of the set text. */
	const char *get_format() const { return format; }

private:
	void complete();

	int32_t rangemask;
	int32_t mode, modedefault;
	array_long modelist;
	double speed, speedmin, speedmax, speedstep, speeddefault;
	const char *format;
};

/* Real-time gain correction regions: four slots of (start, width). */
class cmd2_xUE : public xcommand2
{
public:
	enum
	{
		SLOTS = 4
	};
	cmd2_xUE(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int get_defaultsetting_text(char *buffer, int size) const override;
	void set_defaultvalue_to_allparameter() override;

	void support_region_range(int startmin, int startmax, int startstep, int widthmin, int widthmax, int widthstep);
	void get_support_region_range(int32_t &startmin, int32_t &startmax, int32_t &startstep, int32_t &widthmin, int32_t &widthmax,
	                              int32_t &widthstep) const;
	void set_valuedefault(int i, int start, int width);
	int get_valuedefault(int i, int32_t &start, int32_t &width) const;
	/* Stores up to four regions; a count outside 0 to 4 is refused (0). */
	int set_regions(const LINE_REGION *regions, int n);
	int get_region(int i, LINE_REGION &r) const;
	int get_usedcount() const { return usedcount; }
	int is_support_region(const LINE_REGION &r) const;
	int check_submit(const LINE_REGION *regions, int n) const;
	int get_submit_text(char *buffer, int size, const LINE_REGION *regions, int n) const;

	int32_t slotcount;
	int32_t extent;

	/* The format of the set text. */
	const char *get_format() const { return format; }

private:
	int32_t usedcount;
	int32_t startmin, startmax, startstep;
	int32_t widthmin, widthmax, widthstep;
	LINE_REGION regions[SLOTS];
	LINE_REGION defaults[SLOTS];
	const char *format;
};

/* Per sensor block values ("PS", "PL", "PY", "PO"), asked by target index. */
class cmd2_xZigzag : public xcommand2
{
public:
	using xcommand2::interpret_response;
	cmd2_xZigzag(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	~cmd2_xZigzag() override;
	int get_query_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	/* The value for the target sensor; ZELOERR_INVALIDPARAM without a valid target. */
	int interpret_response(const char *reply, int length) override;
	void set_defaultvalue_to_allparameter() override {}

	void support_range(int min, int max, int step);
	void set_sensorcount(int n);
	int get_sensorcount() const { return sensorcount; }
	void set_targetsensorindex(int i) { targetsensorindex = i; }
	int get_targetsensorindex() const { return targetsensorindex; }
	/* The value of sensor i; 0 outside. */
	int32_t get_value(int i) const { return i >= 0 && i < sensorcount ? values[i] : 0; }

private:
	int32_t min, max, step;
	int32_t sensorcount;
	int32_t targetsensorindex;
	int32_t *values;
};

/* Calibration status per calibration table; the index one past the last asks for all. */
class cmd2_xFC : public xcommand2
{
public:
	using xcommand2::interpret_response;
	cmd2_xFC(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	~cmd2_xFC() override;
	int get_query_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	void set_defaultvalue_to_allparameter() override {}

	void set_tablecount(int n);
	int get_tablecount() const { return tablecount; }
	int set_targettableindex(int i);
	int get_calibstat(int i) const { return i >= 0 && i < tablecount ? values[i] : -1; }
	int is_enable_dark(int i) const
	{
		int s = get_calibstat(i);
		return s == 1 || s == 3;
	}
	int is_enable_shading(int i) const
	{
		int s = get_calibstat(i);
		return s == 2 || s == 3;
	}

private:
	int32_t tablecount;
	int32_t targettableindex;
	int32_t *values;
};

/* Calibration regions by first and last pixel ("OE", "ES"). */
class cmd2_xregionarray : public xcommand2
{
public:
	enum
	{
		SLOTS = 4
	};
	cmd2_xregionarray(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int get_defaultsetting_text(char *buffer, int size) const override;
	void set_defaultvalue_to_allparameter() override;

	void support_regioncount_range(int min, int max, int step);
	void get_support_regioncount_range(int32_t &min, int32_t &max, int32_t &step) const;
	void set_regioncount_default(int n) { countdefault = n; }
	int set_regioncount(int n);
	int get_regioncount() const { return count; }
	void support_region_range(int startmin, int startmax, int startstep, int endmin, int endmax, int endstep);
	void get_support_region_range(int32_t &startmin, int32_t &startmax, int32_t &startstep, int32_t &endmin, int32_t &endmax,
	                              int32_t &endstep) const;
	int set_region_default(int i, const LINE_REGIONPOS &r);
	int set_region(int i, const LINE_REGIONPOS &r);
	int get_region(int i, LINE_REGIONPOS &r) const;
	void get_regions(int &n, const LINE_REGIONPOS *&r) const
	{
		n = count;
		r = regions;
	}
	int set_regions(int n, const LINE_REGIONPOS *r);
	int is_support_regioncount(int n) const;
	int is_support_region(const LINE_REGIONPOS &r) const;
	int is_support(int n, const LINE_REGIONPOS *r) const;
	int check_submit(int n, const LINE_REGIONPOS *r) const;
	int get_submit_text(char *buffer, int size, int n, const LINE_REGIONPOS *r) const;

private:
	int32_t countmin, countmax, countstep, countdefault, count;
	int32_t startmin, startmax, startstep;
	int32_t endmin, endmax, endstep;
	LINE_REGIONPOS regions[SLOTS];
	LINE_REGIONPOS defaults[SLOTS];
};

/* Intensity LUT bounds and gamma. */
class cmd2_xLG : public xcommand2
{
public:
	cmd2_xLG(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int get_defaultsetting_text(char *buffer, int size) const override;
	void set_defaultvalue_to_allparameter() override;

	void support_range_lut(int min, int max, int step);
	void set_valuedefault_lutparams(int inmin, int inmax, int outmin, int outmax);
	void support_range_gamma(double min, double max, double step, double valuedefault);
	int get_support_range_lut(int32_t &min, int32_t &max, int32_t &step) const;
	int get_support_range_gamma(double &min, double &max, double &step) const;
	void get_lut_values(int32_t &inmin, int32_t &inmax, int32_t &outmin, int32_t &outmax) const;
	int get_lut_inputmin() const { return inputmin; }
	int get_lut_inputmax() const { return inputmax; }
	int get_lut_outputmin() const { return outputmin; }
	int get_lut_outputmax() const { return outputmax; }
	double get_gamma() const { return gamma; }
	double get_gammadefault() const { return gammadefault; }
	int get_gammadecimals() const { return decimals; }
	void set_values(int inmin, int inmax, int outmin, int outmax, double g);
	int is_support_lut(int inmin, int inmax, int outmin, int outmax) const;
	int is_support_gamma(double g) const;
	int make_timestring(double x, char *buffer, int size) const { return make_decimaltext(x, decimals, buffer, size); }
	int check_submit(int inmin, int inmax, int outmin, int outmax, double g) const;
	int get_submit_text(char *buffer, int size, int inmin, int inmax, int outmin, int outmax, double g) const;

private:
	int32_t rangemask;
	int32_t decimals;
	int32_t inputmin, inputmax, outputmin, outputmax;
	int32_t lutmin, lutmax, lutstep;
	int32_t inputmin_default, inputmax_default, outputmin_default, outputmax_default;
	double gamma, gammamin, gammamax, gammastep, gammadefault;
};

/* Multi-line sensor line delay: a unit count, negated on the line for direction 1. */
class cmd2_xLD : public xcommand2
{
public:
	cmd2_xLD(cmd2attr attr, int groups, const char *mnemonic, const char *suffix);
	int get_defaultsetting_text(char *buffer, int size) const override;
	void set_defaultvalue_to_allparameter() override;

	void support_range_unitcount(int min, int max, int step);
	void support_range_unitcount(int min, int max, int step, int valuedefault);
	int get_support_range_unitcount(int32_t &min, int32_t &max, int32_t &step, int32_t &valuedefault) const;
	void set_valuedefault_dir(int d);
	int get_valuedefault_dir() const { return directiondefault; }
	void set_values(int count, int direction);
	int get_unitcount() const { return unitcount; }
	int get_direction() const { return direction; }
	int is_support_unitcount(int n) const;
	int check_submit(int count, int direction) const;
	int get_submit_text(char *buffer, int size, int count, int direction) const;

	double unittime; // seconds per unit

	/* The format of the set text. */
	const char *get_format() const { return format; }

private:
	int32_t unitcount, unitmin, unitmax, unitstep, unitdefault;
	int32_t direction, directiondefault;
	const char *format;
};
