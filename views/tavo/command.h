/*
 * Command objects of the TAVO serial command set.
 *
 * One object stands for one camera text command ("SHT 100", "?AMD", "%FBL"):
 * it keeps the value the camera confirmed, a pending (stacked) value not yet
 * sent, the default, what the model supports, and three bit sets that tell
 * the view when the command has to be sent, queried or skipped. It builds
 * every text of its command and checks and reads the camera's replies.
 * TAVO_COMMAND owns one object per command; the view's submission layer
 * sends the texts and the timing objects read the values.
 *
 * Replies are outside input: every read is checked against the reply, and
 * every text write is bounded by the buffer size given (a buffer too small
 * for the whole text is refused with a negative code, nothing is cut).
 */
#pragma once

#include <stdint.h>

#include "array.h"
#include "cmdtype.h"

/* Support bits. */
enum : uint32_t {
	COMMAND_SUPPORT_READABLE = 0x01,
	COMMAND_SUPPORT_SETTABLE = 0x02,
	COMMAND_SUPPORT_VOLATILE = 0x04,   // changes in the camera by itself: always sent, queried before reads
	COMMAND_SUPPORT_DATASTREAM = 0x08, // the view: a change affects the data stream
	COMMAND_SUPPORT_READYSET = 0x10,   // the view: settable while the capture is ready
	COMMAND_SUPPORT_BUSYSET = 0x20,    // the view: settable while capturing
	// Queried, not set, at view initialisation; for the view also: the
	// property's attribute follows the command's settability.
	COMMAND_SUPPORT_QUERYINIT = 0x40,
	COMMAND_SUPPORT_REQUERY = 0x80, // the view's re-query mark
	// The same bit 7 read by the speed lookups of the timing objects: of a
	// pair of one name (SSP, SSP2) they take the other.
	COMMAND_SUPPORT_ALTERNATE = COMMAND_SUPPORT_REQUERY,
};

/* Exchange bits. */
enum : uint32_t
{
	COMMAND_EXCHANGE_CLIP = 0x01,        // integer reads clipped to the range, step and remainder
	COMMAND_EXCHANGE_ALWAYS = 0x02,      // sent even when unchanged; for the view also the action flag
	COMMAND_EXCHANGE_RESETTIMING = 0x04, // the exchange resets the camera's timing generator
	COMMAND_EXCHANGE_PENDING = 0x08,     // a stacked value waits to be sent
	COMMAND_EXCHANGE_FORCED = 0x10,      // the next submit is sent even when unchanged
	COMMAND_EXCHANGE_NOVALUE = 0x20,     // an integer reply is checked, its value not read
	COMMAND_EXCHANGE_LISTREPLY = 0x40,   // an integer query reply lists the supported values
};

/* Text bits. */
enum : uint32_t
{
	COMMAND_TEXT_VIEWMARK = 0x01,      // the view's marker (bring-up, range re-query)
	COMMAND_TEXT_SAR_RESETDUE = 0x02,  // cmd_SAR: the region-reset form goes before the next sub-array
	COMMAND_TEXT_SAR_RESETSENT = 0x04, // cmd_SAR: the region-reset form has been sent
	COMMAND_TEXT_ROUNDSTEP = 0x08,     // cmd_real: a value read from a reply is rounded to the step
	COMMAND_TEXT_QUESTIONREPLY = 0x10, // a reply may begin with "?"
	COMMAND_TEXT_DEFAULTSET = 0x20,    // the default was set explicitly
};

/*
 * The number at the cursor (a C-library decimal conversion); the cursor
 * moves over the digits that follow and over a "." with its digits, not over
 * a sign, blanks or an exponent.
 */
double _getnumber(const char *&cursor);

/* Seconds of a time text ("10MS", "250US", "1:30", "2.5"); the cursor moves to the text's end. */
double text2time(const char *&cursor);
/* The time text of t: "%dUS", "%dMS", seconds with two or one decimals; the length written or a negative code. */
int time2text(double seconds, char *buffer, int size);
/* t as a decimal fraction with at most -unit digits, truncated; the length written or a negative code. */
int time2decimalfraction(double seconds, int unit, char *buffer, int size);

class command
{
public:
	command(cmdtype type, uint32_t attribute, const char *mnemonic, const char *suffix);
	virtual ~command();

	command(const command &) = delete;
	command &operator=(const command &) = delete;

	/* The text of the camera's reply for the current camera value; 1 or a negative code. */
	virtual int get_reply_text(char *buffer, int size) const = 0;
	/* "?" + mnemonic + suffix; the number of characters written or a negative code. */
	virtual int get_query_text(char *buffer, int size) const;
	/* The range query of the range-query form; 1, 0 without a form, or a negative code. */
	virtual int get_queryrange_text(char *buffer, int size) const;
	/* The text that sets the default; 1 or a negative code (ZELOERR_UNREACH: none). */
	virtual int get_defaultsetting_text(char *buffer, int size) const = 0;
	/* Checks the reply to a set text; 1 or ZELOERR_WRONGHANDSHAKE. */
	virtual int check_response(const char *reply) const;
	/* Stores the reply timeout (ms); the previous one. */
	virtual int set_timeout(int ms);
	virtual int get_timeout() const;
	/* 1 when the text is this command's query. */
	virtual int is_query_text(const char *text) const;
	/*
	 * Checks a query reply (a terminated text; length its length, the
	 * shorter of the two counts holds) and takes over its value; 1 or a
	 * negative code. The base answers the common check every class runs first.
	 */
	virtual int interpret_response(const char *reply, int length) = 0;
	/* Checks the head of a range reply and moves the cursor to its fields. */
	virtual int interpret_queryrange_response(const char *&cursor);
	/* Seconds during which triggers are held back after this command was sent. */
	virtual double get_triggerready_protectiontime() const;
	virtual int get_channel_count() const;

	cmdtype get_cmdtype() const { return m_type; }
	const char *get_name() const { return m_mnemonic; }
	const char *get_suffix() const { return m_suffix; }
	/* Another port's suffix for the same command; the text must outlive the command (a literal). */
	void set_suffix(const char *suffix) { set_suffix_text(suffix); }
	int get_namelength() const { return m_mnemoniclen; }
	int get_suffixlength() const { return m_suffixlen; }
	/* The attribute word given at construction (after the readout-speed rule). */
	uint32_t get_attribute() const { return m_attribute; }

	uint32_t get_support() const { return m_support; }
	void set_support(uint32_t bits) { m_support = (uint8_t)bits; }
	void add_support(uint32_t bits) { m_support |= (uint8_t)bits; }
	void remove_support(uint32_t bits) { m_support &= (uint8_t)~bits; }
	int is_readable() const { return (m_support & COMMAND_SUPPORT_READABLE) != 0; }
	int is_settable() const { return (m_support & COMMAND_SUPPORT_SETTABLE) != 0; }
	/* Either bit: the model has the command. */
	int is_supported() const { return (m_support & (COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE)) != 0; }
	int is_volatile() const { return (m_support & COMMAND_SUPPORT_VOLATILE) != 0; }

	uint32_t get_exchange() const { return m_exchange; }
	void add_exchange(uint32_t bits) { m_exchange |= (uint8_t)bits; }
	void remove_exchange(uint32_t bits) { m_exchange &= (uint8_t)~bits; }
	int is_pending() const { return (m_exchange & COMMAND_EXCHANGE_PENDING) != 0; }
	int is_forced() const { return (m_exchange & COMMAND_EXCHANGE_FORCED) != 0; }

	uint32_t get_textbits() const { return m_textbits; }
	void add_textbits(uint32_t bits) { m_textbits |= (uint8_t)bits; }
	void remove_textbits(uint32_t bits) { m_textbits &= (uint8_t)~bits; }

	/* 0 none, 1 and 3 the "%" form (3: four fields), 2 the "?" form. */
	int get_rangeform() const { return m_rangeform; }
	void set_rangeform(int form) { m_rangeform = form; }
	/* Bit 0: the default is not sent at view initialisation unless forced. */
	uint32_t get_initbits() const { return m_initbits; }
	void set_initbits(uint32_t bits) { m_initbits = (uint8_t)bits; }
	int get_allchannels() const { return m_allchannels; }
	void set_allchannels(int on) { m_allchannels = on ? 1 : 0; }
	int get_tries() const { return m_tries; }
	void set_tries(int tries) { m_tries = tries; }
	void set_triggerready_protectiontime(double seconds) { m_protectiontime = seconds; }
	/* The protection time as stored (the virtual getter may scale it). */
	double get_stored_protectiontime() const { return m_protectiontime; }
	uint32_t get_updatemask1() const { return m_updatemask1; }
	uint32_t get_updatemask2() const { return m_updatemask2; }
	void set_updatemask1(uint32_t mask) { m_updatemask1 = mask; }
	void set_updatemask2(uint32_t mask) { m_updatemask2 = mask; }
	uint64_t get_lastquerytick() const { return m_lastquerytick; }
	void set_lastquerytick(uint64_t tick) { m_lastquerytick = tick; }

protected:
	/*
	 * The common reply check: skips a leading "?" where allowed (reply and
	 * length move together), finds the suffix at the end or behind the
	 * mnemonic and the mnemonic at the start. On success reply and n
	 * describe the checked reply.
	 */
	int check_reply(const char *&reply, int &n, int length) const;
	/*
	 * Where the value of a checked reply starts: one character behind the
	 * mnemonic, with the suffix skipped first when `suffixrule` and no blank
	 * follows the mnemonic. Null when the reply ends before it.
	 */
	const char *value_start(const char *reply, int n, bool suffixrule) const;
	/* The forced part of the submit rule (settable-only, volatile, pending or forced, always send). */
	int is_submit_forced(int inhibited = 0) const;
	/* The suffix text lives in the object (per-channel classes). */
	void set_suffix_text(const char *suffix) const;

	uint8_t m_support;
	uint8_t m_exchange;
	int32_t m_rangeform;
	uint8_t m_initbits;
	int32_t m_allchannels;
	uint8_t m_textbits;
	cmdtype m_type;
	const char *m_mnemonic;
	// The per-channel classes re-point the suffix at their channel's text,
	// also when a constant command set selects the channel to read.
	mutable const char *m_suffix;
	int32_t m_mnemoniclen;
	mutable int32_t m_suffixlen;
	int32_t m_timeout;
	int32_t m_tries;
	double m_protectiontime;
	uint32_t m_updatemask1;
	uint32_t m_updatemask2;
	uint64_t m_lastquerytick; // the command set's clock (monotonic ms)
	uint32_t m_attribute;
};

/* A command without a value ("TRG", "BGS"). */
class cmd_noparam : public command
{
public:
	cmd_noparam(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	int get_submit_text(char *buffer, int size) const;
};

/* One letter. */
class cmd_char : public command
{
public:
	cmd_char(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	virtual int check_submit(int letter);
	virtual int get_submit_text(char *buffer, int size, char letter) const;
	/* The camera letter when inhibited, else the pending letter when one is stacked, else the camera letter. */
	virtual char get_value() const;
	virtual char get_stackvalue() const;
	virtual void set_value(char letter);
	virtual void set_stackvalue(char letter);
	/* c against the pending letter when one is stacked, else against the camera letter. */
	virtual int is_same(char c) const;

	char get_cameravalue() const { return (char)m_cameravalue; }
	char get_valuedefault() const { return (char)m_valuedefault; }
	virtual void set_valuedefault(char letter);

	/* Makes the command supported with these letters; the first becomes the default when none is set. */
	void support(const char *letters);
	/* Letters 32 apart share a bit (upper and lower case). */
	int is_support(char c) const;
	void reset_support();
	/* The reply text this object writes uses "_" between mnemonic and letter. */
	void support_underbar_as_reply_separator();

	void set_inhibit(int on) { m_inhibit = on ? 1 : 0; }
	int is_inhibit() const { return m_inhibit; }
	void set_inhibitvalue(char letter) { m_inhibitvalue = letter; }
	int get_inhibitvalue(char &letter) const;

protected:
	int32_t m_cameravalue;
	int32_t m_stackvalue;
	int32_t m_valuedefault;
	int32_t m_inhibitvalue;
	uint32_t m_letters;
	const char *m_replyformat;
	int32_t m_inhibit;
};

/*
 * The acquire mode "AMD". Between captures the camera holds an idle letter
 * and the letter the application chose is kept as the registered letter;
 * the idle scheme (0 to 4) says which letter is idle and when.
 */
class cmd_AMD : public cmd_char
{
public:
	cmd_AMD();

	double get_triggerready_protectiontime() const override;
	int check_submit(int letter) override;
	int get_submit_text(char *buffer, int size, char letter) const override;
	char get_value() const override;
	void set_value(char letter) override;
	int is_same(char c) const override;

	void support_AMD_Z();
	int is_AMD_Z_supported() const { return m_scheme == 1; }
	void use_AMD_S_as_idle(int on);
	int is_AMD_S_as_idle() const { return m_scheme == 2; }
	void use_AMD_E_on_idle();
	int is_AMD_E_on_idle() const { return m_scheme == 3; }
	void use_AMD_N_on_areaidle();
	int is_AMD_N_on_areaidle() const { return m_scheme == 4; }
	void resend_AMD_T() { m_resendT = 1; }
	int get_idlescheme() const { return m_scheme; }

	int is_idle() const { return m_idle; }
	char get_registeredvalue() const { return (char)m_registered; }
	/* The letter to send at capture start. */
	char start_capture();
	void started_capture() { m_startpending = 0; }
	/* The letter to send at capture stop. */
	char stopping_capture() const;
	void stopped_capture() { m_idle = 1; }

	/* Factor on the protection time; 1.0 unless a model says otherwise. */
	void set_protectiontime_factor(double factor) { m_factor = factor; }

private:
	char idle_letter(char letter) const;

	int32_t m_idle;
	int32_t m_registered;
	int32_t m_resendT;
	int32_t m_startpending;
	double m_factor;
	int32_t m_scheme;
};

/* An integer with a range and step or a list of values, a remainder rule and a set-text format. */
class cmd_long : public command
{
public:
	cmd_long(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	int interpret_queryrange_response(const char *&cursor) override;

	virtual int check_submit(int value);
	virtual int get_submit_text(char *buffer, int size, int value) const;
	virtual int32_t get_cameravalue() const;
	/* The pending value when one is stacked, else the camera value, without adjustments. */
	virtual int32_t get_stackvalue() const;
	virtual void set_stackvalue(int value);
	/* As get_stackvalue, then clipped (exchange bit 0x01) and moved onto the remainder. */
	virtual int32_t get_value() const;
	virtual int32_t get_valuedefault() const;
	virtual void set_value(int value);
	virtual void set_valuedefault(int value);
	virtual void set_valuestep(int step);

	void support();
	void support_range(int min, int max, int step, int valuedefault);
	/* Values up to a 0 (not inserted); the first becomes the default. */
	void support_mode(int first, ...);
	void support_modearray(const array_long *values);
	void reset_support();
	/* 1 with the range when one is set, else 0. */
	int get_support_range(int32_t &min, int32_t &max, int32_t &step) const;
	/* 1 when a range is set and it is exactly this one. */
	int check_support_range(int min, int max, int step) const;
	/* The supported-value list, or null when empty. */
	const array_long *get_support_array() const;
	int is_support(int value) const;

	void set_remainder(int remainder, int modulus);
	/* The format takes the mnemonic and one integer; the suffix follows it. */
	void set_fmtcmd(const char *format);

protected:
	int read_value(const char *text, int32_t &value) const;

	int32_t m_cameravalue;
	int32_t m_stackvalue;
	int32_t m_valuedefault;
	int32_t m_ranged;
	int32_t m_min, m_max, m_step;
	int32_t m_modulus;
	int32_t m_remainder;
	const char *m_format;
	array_long m_list;
};

/* An integer sent and read in hexadecimal. */
class cmd_hexlong : public cmd_long
{
public:
	cmd_hexlong(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int interpret_queryrange_response(const char *&cursor) override;
	int interpret_response(const char *reply, int length) override;
};

/* "ADS": an integer, optionally with an adjust value ("ADS 16,2"). */
class cmd_ADS : public cmd_long
{
public:
	cmd_ADS();

	int get_reply_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	int check_submit(int value) override;
	int get_submit_text(char *buffer, int size, int value) const override;

	/* Turns the adjust form on; the adjust value starts as the default and is answered. */
	int support_adj();
	int get_adjvalue() const { return m_adjvalue; }
	void set_adjvalue(int value) { m_adjvalue = value; }
	int get_cameraadjvalue() const { return m_cameraadjvalue; }

private:
	int32_t m_adjform;
	int32_t m_adjvalue;
	int32_t m_cameraadjvalue;
};

/* A real value with a range and step; no pending value. */
class cmd_real : public command
{
public:
	cmd_real(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	int interpret_queryrange_response(const char *&cursor) override;

	virtual int check_submit(double value);
	virtual int get_submit_text(char *buffer, int size, double value) const;
	virtual double get_value() const;
	virtual void set_value(double value);
	/* Raised onto the step (when the step is above 0) and stored. */
	virtual void set_valuedefault(double value);
	virtual double get_valuedefault() const;

	double get_valuemax() const { return m_max; }
	void support();
	void support_range(double min, double max, double step);
	/* Always 1. */
	int get_support_range(double &min, double &max, double &step) const;
	int is_support(double value) const;

protected:
	/* The value a reply carries at text, rounded to the step with text bit 0x08. */
	double read_value(const char *text) const;

	double m_value;
	double m_valuedefault;
	double m_min, m_max, m_step;
};

/* A time in seconds that travels as a time text, with the keep-default mode of the area-idle scheme. */
class cmd_time : public cmd_real
{
public:
	cmd_time(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int get_reply_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	int check_submit(double value) override;
	int get_submit_text(char *buffer, int size, double value) const override;
	double get_value() const override;
	void set_value(double value) override;

	/* Negative: texts are decimal fractions with that many digits. The previous unit. */
	int set_decimal_fraction_unit(int unit);
	int get_decimal_fraction_unit() const { return m_unit; }
	int set_significant_digits(int digits);
	int get_significant_digits() const { return m_digits; }

	/* On: the default goes out next and is answered; off: the kept value is answered. */
	double keep_defaultvalue(int on);
	void sent_defaultvalue() { m_defaultpending = 0; }
	int is_keep_defaultvalue() const { return m_keepdefault; }

private:
	int32_t m_unit;
	int32_t m_digits;
	int32_t m_keepdefault;
	double m_kept;
	int32_t m_defaultpending;
};

/* A text of fixed maximum size. */
class cmd_text : public command
{
public:
	cmd_text(uint32_t attribute, int size, const char *mnemonic, const char *suffix = "");
	~cmd_text() override;

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	virtual int check_submit(const char *text);
	virtual int get_submit_text(char *buffer, int size, const char *text) const;
	virtual void set_text(const char *text);
	/* Empties the text for null, else copies at most the size. */
	virtual void set_text_safely(const char *text);
	virtual void set_defaulttext(const char *text);

	const char *get_text() const { return m_text; }
	int get_textsize() const { return m_size; }
	const char *get_defaulttext() const { return m_defaulttext; }
	int is_same(const char *text) const;
	int is_include(char c) const;
	void support();
	/* The reply "E5" to a query counts as an answer that leaves the text as it is. */
	void set_accept_E5(int on) { m_acceptE5 = on ? 1 : 0; }

protected:
	/* The text a checked reply carries, cut at its suffix; null when it has none. */
	int read_text(const char *reply, int n, char *to) const;

	char *m_text;
	int32_t m_size;
	char *m_defaulttext;
	int32_t m_acceptE5;
};

/* A text chosen from the model's list. */
class cmd_textlist : public cmd_text
{
public:
	cmd_textlist(uint32_t attribute, int size, const char *mnemonic, const char *suffix = "");
	~cmd_textlist() override;

	/* Texts up to a null pointer; the first becomes the default when none is set. */
	void append_support_text(const char *first, ...);
	int is_support(const char *text) const;
	/* Index of the current text in the list, -1 when absent. */
	int get_textindex() const;
	void reset_support();
	int get_supportcount() const;

private:
	void append_one(const char *text);

	char *m_list;
	int32_t m_listused;
	int32_t m_listcapacity;
};

/*
 * The channel machinery of the per-channel classes: the channel count, the
 * target channel and the suffix text (base suffix + channel number).
 */
struct command_channels
{
	int32_t count = 0;
	int32_t target = 0;
	const char *basesuffix = "";
	char suffix[16] = {0};

	/* The suffix of a channel: the base suffix and the number, empty for channel 0. */
	void make_suffix(int channel);
};

/* One letter per channel; entry 0 stands for all channels. */
class cmd_char_ch : public cmd_char
{
public:
	cmd_char_ch(uint32_t attribute, const char *mnemonic, const char *suffix);
	~cmd_char_ch() override;

	int get_channel_count() const override { return m_ch.count; }
	int interpret_response(const char *reply, int length) override;
	char get_value() const override;
	void set_value(char letter) override;
	void set_stackvalue(char letter) override;
	void set_valuedefault(char letter) override;

	int set_channel_count(int n);
	int set_target_channel(int channel);
	int get_target_channel() const { return m_ch.target; }
	int is_same_default_allchannel() const;

private:
	struct entry
	{
		int32_t cameravalue, stackvalue, valuedefault, inhibitvalue;
	};
	template <typename F> void write(F f);

	command_channels m_ch;
	entry *m_table;
};

/* An integer per channel. */
class cmd_long_ch : public cmd_long
{
public:
	cmd_long_ch(uint32_t attribute, const char *mnemonic, const char *suffix);
	~cmd_long_ch() override;

	int get_channel_count() const override { return m_ch.count; }
	int interpret_response(const char *reply, int length) override;
	int32_t get_cameravalue() const override;
	int32_t get_stackvalue() const override;
	void set_stackvalue(int value) override;
	int32_t get_value() const override;
	int32_t get_valuedefault() const override;
	void set_value(int value) override;
	void set_valuedefault(int value) override;

	int set_channel_count(int n);
	int set_target_channel(int channel);
	int get_target_channel() const { return m_ch.target; }
	int is_same_default_allchannel() const;

private:
	struct entry
	{
		int32_t cameravalue, stackvalue, valuedefault;
	};
	void store_value(int value);

	command_channels m_ch;
	entry *m_table;
};

/* A real per channel. Reads follow the channel targeted last, also on a constant command set. */
class cmd_real_ch : public cmd_real
{
public:
	cmd_real_ch(uint32_t attribute, const char *mnemonic, const char *suffix);
	~cmd_real_ch() override;

	int get_channel_count() const override { return m_ch.count; }
	double get_value() const override;
	void set_value(double value) override;
	void set_valuedefault(double value) override;
	double get_valuedefault() const override;

	int set_channel_count(int n);
	int set_target_channel(int channel);
	/* Selects the channel of the following reads only (the timing objects read a constant command set). */
	int set_target_channel(int channel) const;
	int get_target_channel() const { return m_ch.target; }
	int is_same_default_allchannel() const;

protected:
	struct entry
	{
		double value, valuedefault;
	};
	/* Writes the value into the target entry, or every entry for target 0. */
	void store_entries(double value);

	mutable command_channels m_ch;
	entry *m_table;
};

/* A time per channel. */
class cmd_time_ch : public cmd_real_ch
{
public:
	cmd_time_ch(uint32_t attribute, const char *mnemonic, const char *suffix);

	int get_reply_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	int get_submit_text(char *buffer, int size, double value) const override;

	int set_decimal_fraction_unit(int unit);

private:
	int32_t m_unit;
};

/* A text per channel. */
class cmd_textlist_ch : public cmd_textlist
{
public:
	cmd_textlist_ch(uint32_t attribute, int size, const char *mnemonic, const char *suffix);
	~cmd_textlist_ch() override;

	int get_channel_count() const override { return m_ch.count; }
	int interpret_response(const char *reply, int length) override;
	void set_text(const char *text) override;
	void set_text_safely(const char *text) override;
	void set_defaulttext(const char *text) override;

	int set_channel_count(int n);
	int set_target_channel(int channel);
	int get_target_channel() const { return m_ch.target; }
	int is_same_default_allchannel() const;

private:
	struct entry
	{
		char *text;
		int32_t size;
		char *defaulttext;
	};
	void free_table();
	void write_text(const char *text);

	command_channels m_ch;
	entry *m_table;
	int32_t m_entrysize;
};

/* Three integers (per-colour counts). */
class cmd_rgblong : public command
{
public:
	cmd_rgblong(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	int check_submit(int a, int b, int c);
	int get_submit_text(char *buffer, int size, int a, int b, int c) const;
	int get_value(int &a, int &b, int &c) const;
	/* One of the three (0 red, 1 green, 2 blue); 0 outside. */
	int32_t get_value(int i) const;
	void set_value(int a, int b, int c);
	int is_same(int a, int b, int c) const;
	int get_maxvalue() const;
	void set_valuedefault(int value);
	void support_range(int min, int max, int step);
	void support_mode(int first, ...);
	int is_support(int value) const;

private:
	int32_t m_values[3];
	int32_t m_valuedefault;
	int32_t m_min, m_max, m_step;
	array_long m_list;
};

/* One value block of the multi-value integer commands. */
struct cmd_longblock
{
	int32_t cameravalue = 0;
	int32_t stackvalue = 0;
	int32_t valuedefault = 0;
	int32_t ranged = 0;
	int32_t min = 0, max = 0, step = 0;
	int32_t modulus = 0, remainder = 0;
	array_long list;

	/* The cmd_long read rule on this block. */
	int32_t value(int pending, int clip) const;
	int is_support(int v) const;
	void insert(int v, int first);
};

/* Two integers, each with its own range or list. */
class cmd_long2 : public command
{
public:
	cmd_long2(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	int interpret_queryrange_response(const char *&cursor) override;

	virtual int check_submit(int a, int b);
	virtual int get_submit_text(char *buffer, int size, int a, int b) const;

	int32_t get_value(int i) const;
	int32_t get_cameravalue(int i) const;
	int32_t get_stackvalue(int i) const;
	int32_t get_valuedefault(int i) const;
	void set_value(int a, int b);
	void set_stackvalue(int a, int b);
	void set_valuedefault(int a, int b);
	void support();
	void support_range(int i, int min, int max, int step, int valuedefault);
	void support_mode_param(int i, int first, ...);
	void support_modearray(int i, const array_long *values);
	void reset_support();
	int get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const;
	int check_support_range(int i, int min, int max, int step) const;
	const array_long *get_support_array(int i) const;
	int is_support(int i, int value) const;
	void set_remainder(int i, int remainder, int modulus);
	void set_fmtcmd(const char *format);

private:
	void support_if_ranged();

	cmd_longblock m_blocks[2];
	const char *m_format;
};

/* Four integers without pending values; type 1 adds the rectangle rule. */
class cmd_long4 : public command
{
public:
	cmd_long4(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	virtual int check_submit(int a, int b, int c, int d);
	virtual int get_submit_text(char *buffer, int size, int a, int b, int c, int d) const;

	/* -1 for an index outside 0..3. */
	int32_t get_value(int i) const;
	int get_value(int &a, int &b, int &c, int &d) const;
	int32_t get_cameravalue(int i) const { return get_value(i); }
	int get_cameravalue(int &a, int &b, int &c, int &d) const;
	void set_value(int i, int v);
	void set_value(int a, int b, int c, int d);
	int32_t get_valuedefault(int i) const;
	int get_valuedefault(int &a, int &b, int &c, int &d) const;
	void set_valuedefault(int i, int v);
	void set_valuedefault(int a, int b, int c, int d);
	void support_range(int i, int min, int max, int step, int valuedefault);
	int get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const;
	int is_support(int i, int v) const;
	int is_support(int a, int b, int c, int d) const;
	void set_parametertype(const char *format, int type);

private:
	struct block
	{
		int32_t cameravalue, valuedefault, min, max, step;
	};
	block m_blocks[4];
	const char *m_format;
	int32_t m_paramtype;
};

/* Five integers without pending values. */
class cmd_long5 : public command
{
public:
	cmd_long5(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	virtual int check_submit(int a, int b, int c, int d, int e);
	virtual int get_submit_text(char *buffer, int size, int a, int b, int c, int d, int e) const;

	/* -1 for an index outside 0..4. */
	int32_t get_value(int i) const;
	int get_value(int &a, int &b, int &c, int &d, int &e) const;
	int32_t get_cameravalue(int i) const { return get_value(i); }
	void set_value(int i, int v);
	void set_value(int a, int b, int c, int d, int e);
	int32_t get_valuedefault(int i) const;
	void set_valuedefault(int i, int v);
	void support_range(int i, int min, int max, int step, int valuedefault);
	int get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const;
	int is_support(int i, int v) const;
	int is_support(int a, int b, int c, int d, int e) const;

private:
	struct block
	{
		int32_t cameravalue, valuedefault, min, max, step;
	};
	block m_blocks[5];
};

/* The four values of "SDH" and "SDV" (two offsets, two sizes); three go out when the sizes agree. */
class cmd_SDHV : public command
{
public:
	cmd_SDHV(uint32_t attribute, const char *mnemonic);

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	virtual int check_submit(int a, int b, int c, int d);
	virtual int get_submit_text(char *buffer, int size, int a, int b, int c, int d) const;

	/* -1 for an index outside 0..3. */
	int32_t get_value(int i) const;
	/* All four; answers the fourth. */
	int get_value(int &a, int &b, int &c, int &d) const;
	int32_t get_cameravalue(int i) const { return get_value(i); }
	int get_cameravalue(int &a, int &b, int &c, int &d) const;
	void set_value(int i, int v);
	void set_value(int a, int b, int c, int d);
	int32_t get_valuedefault(int i) const;
	int get_valuedefault(int &a, int &b, int &c, int &d) const;
	void set_valuedefault(int i, int v);
	void set_valuedefault(int a, int b, int c, int d);
	void support_range(int i, int min, int max, int step, int valuedefault);
	int get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const;
	int is_support(int a, int b, int c, int d) const;
	int _is_support(int i, int v) const;

private:
	struct block
	{
		int32_t cameravalue, min, max, step, valuedefault;
	};
	block m_blocks[4];
};

/* An integer and a real ("ECP"). */
class cmd_long_real : public command
{
public:
	cmd_long_real(uint32_t attribute, const char *mnemonic, const char *suffix = "");

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	int interpret_queryrange_response(const char *&cursor) override;

	virtual int check_submit(int v, double x);
	virtual int get_submit_text(char *buffer, int size, int v, double x) const;

	int32_t get_value_long() const { return m_cameravalue; }
	double get_value_real() const { return m_cameravalue_real; }
	int32_t get_cameravalue_long() const { return m_cameravalue; }
	double get_cameravalue_real() const { return m_cameravalue_real; }
	int32_t get_valuedefault_long() const { return m_valuedefault; }
	double get_valuedefault_real() const { return m_valuedefault_real; }
	void set_value(int v, double x);
	void set_valuedefault(int v, double x);
	void support();
	void support_longrange(int min, int max, int step, int valuedefault);
	void support_realrange(double min, double max, double step, double valuedefault);
	int get_support_longrange(int32_t &min, int32_t &max, int32_t &step) const;
	int get_support_realrange(double &min, double &max, double &step) const;
	int check_support_longrange(int min, int max, int step) const;
	int check_support_realrange(double min, double max, double step) const;
	int is_support_long(int v) const;
	int is_support_real(double x) const;
	void reset_support() {}
	void set_fmtcmd(const char *format);

private:
	int32_t m_cameravalue;
	int32_t m_valuedefault;
	int32_t m_ranged;
	int32_t m_min, m_max, m_step;
	array_long m_list;
	double m_cameravalue_real;
	double m_valuedefault_real;
	int32_t m_ranged_real;
	double m_min_real, m_max_real, m_step_real;
	const char *m_format;
};

/* The sub-array "SAR": x, y, width, height and binning on the sensor's grid. */
class cmd_SAR : public command
{
public:
	cmd_SAR();

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	int check_submit(int x, int y, int w, int h, int bin);
	int get_submit_text(char *buffer, int size, int x, int y, int w, int h, int bin) const;
	/* The pending region when one is stacked, else the camera's; 1. */
	int get_value(int32_t &x, int32_t &y, int32_t &w, int32_t &h, int32_t &bin) const;
	void set_value(int x, int y, int w, int h, int bin);
	/* Stacks the region and decides whether the region-reset form must go first. */
	void set_stackvalue(int x, int y, int w, int h, int bin);
	int get_binning() const;
	void support();
	/* The model's sensor size and grid steps. */
	void set_sensor(int width, int height, int hstep, int vstep);
	int is_support(int x, int y, int w, int h, int bin) const;
	int is_need_submit_SAR_R() const;
	void sent_SAR_R();

private:
	int32_t m_camera[5];
	int32_t m_stack[5];
	int32_t m_sensorwidth, m_sensorheight;
	int32_t m_hstep, m_vstep;
};

/* The multi-line pattern "MBS": one letter per line ('D', 'S', 'R'); a region is a run of 'S' closed by one 'R'. */
class cmd_MBS : public command
{
public:
	cmd_MBS();
	~cmd_MBS() override;

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	int init_pattern(int length);
	int set_region(int position, int count);
	int reset_pattern(int letter);
	int reset_oldpattern();
	int update_pattern();
	void set_stackflag(int flag);
	int get_regioncount() const;
	int get_patternlength() const { return m_length; }
	/* The working pattern (get_patternlength letters, not terminated), or null. */
	const char *get_workingpattern() const { return m_working; }
	int is_support(int position, int count) const;
	/*
	 * Set text `number` of the working pattern, with the suffix; answers the
	 * number of texts, 0 for a number past the last, a negative code when
	 * the buffer cannot hold the text.
	 */
	int get_submit_text(char *buffer, int size, int number) const;
	/* Run-length code of the working (working != 0) or confirmed pattern; capacity in, length out. */
	int make_pattern_str(char *text, int &capacity, int working) const;
	/* Positions the first n characters of a code cover. */
	static int interpret_pattern_length(const char *code, int n);
	/* The longest set text the command can make, terminator included. */
	int get_textcapacity() const;

private:
	int32_t m_length;
	char *m_confirmed;
	char *m_working;
};

/* The pixel-block mask "DXS": cells of `step` columns, changed by a code of toggles. */
class cmd_DXS : public command
{
public:
	cmd_DXS();
	~cmd_DXS() override;

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	/* length columns in cells of step columns, rows rows of a wanted mask. */
	void support_step(int length, int step, int rows);
	void reset_mask();
	/* The text that turns the stored mask into the wanted one (rows x length bytes); 1 or a negative code. */
	int get_submit_text(char *buffer, int size, const unsigned char *wanted) const;
	/* The code alone; its length or a negative code. */
	int make_param(char *out, int size, const unsigned char *wanted) const;
	/* Applies a text (mnemonic, blank, code) to the stored mask. */
	void set_value(const char *text);
	int is_allzero_command(const char *text) const;
	void set_escapeform(int on) { m_escape = on ? 1 : 0; }

	int get_cellcount() const { return m_cells; }
	/* The row length a wanted mask has, the cell width and the rows of one band. */
	int get_length() const { return m_length; }
	int get_step() const { return m_step; }
	int get_rows() const { return m_rows; }
	/* Cell i of the stored mask (0 outside). */
	int get_cell(int i) const;
	/* The longest text the command can make, terminator included. */
	int get_textcapacity() const;

private:
	const char *m_format;
	int32_t m_length;
	int32_t m_step;
	int32_t m_rows;
	int32_t m_escape;
	int32_t m_cells;
	unsigned char *m_mask;
};

/* One point of a look-up table segment. */
struct LUTSEGMENT
{
	int32_t x;
	int32_t y;
};

/* The look-up table points "LTD": up to four tables of 2 to 16 points. */
class cmd_LTD : public command
{
public:
	cmd_LTD();

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	void support_param(int tables, int second);
	/* The highest table number, and the most points a table takes. */
	int get_tables() const { return m_tables; }
	static constexpr int get_maxpoints() { return POINTS; }
	int is_support(int table, int count, const LUTSEGMENT *points) const;
	int check_submit(int table, int count, const LUTSEGMENT *points);
	int get_submit_text(char *buffer, int size, int table, int count, const LUTSEGMENT *points) const;
	void set_value(int table, int count, const LUTSEGMENT *points);
	void set_valuedefault(int count, const LUTSEGMENT *points);

private:
	enum
	{
		TABLES = 4,
		POINTS = 16
	};
	struct table
	{
		int32_t count;
		LUTSEGMENT points[POINTS];
	};
	const char *m_format;
	int32_t m_tables;
	int32_t m_second;
	table m_table[TABLES];
	int32_t m_defaultcount;
	LUTSEGMENT m_defaultpoints[POINTS];
};

/* Up to 32 data bytes "DMX", sent in hexadecimal. */
class cmd_DMX : public command
{
public:
	cmd_DMX();

	int get_reply_text(char *buffer, int size) const override;
	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	int check_submit(long offset, long length) const;
	int get_submit_text(char *buffer, int size, long offset, const void *data, long length) const;
	void set_value(int offset, const void *data, int length);
	const unsigned char *get_data() const { return m_data; }

private:
	const char *m_format;
	unsigned char m_data[32];
};
