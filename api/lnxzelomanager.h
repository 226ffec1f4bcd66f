/*
 * The manager of this platform: finds the module libraries through the
 * module registry of the configuration directory and loads them.
 */
#pragma once

#include "manager.h"

class qRegistry;
class zelodll;

class lnxzelomanager : public zelomanager
{
public:
	lnxzelomanager();

	int loadlibraries(void *instance, const char *text, int pass) override;
	int loadlibraries(_ZELOAPI_INITOPTION block, int pass) override;

	virtual ZELOERR load_zeloso(unsigned pass, zelodll *&out, const char *file, int entrynumber,
				    const char *loadat, const char *moduleversion, _ZELOAPI_INITOPTION block,
				    int *error);
	ZELOERR load_zeloso(unsigned pass, zelodll *&out, void *instance, const char *file, int entrynumber,
			    const char *loadat, const char *moduleversion, const char *text, int *error);

	static char *_get_filepath(char *dst, int size, const char *name);

private:
	/* One load request: the text form (old interface) or the block form (current). */
	struct loadargs {
		void *instance;
		const char *text;
		const _ZELOAPI_INITOPTION *block;
	};

	int loadlibraries_common(const loadargs &args, int pass);
	int load_a_library(const char *root, const char *section, qRegistry &reg, const loadargs &args, int &report,
			   unsigned pass);
	ZELOERR load_library(unsigned pass, zelodll *&out, const char *file, const loadargs &args,
			     const char *moduletext, const _ZELOAPI_INITOPTION *moduleblock);
	void load_reginfo(zelodll *adapter, qRegistry &reg, const char *section);
	int is_loaded_library(void *lib) const;
};
