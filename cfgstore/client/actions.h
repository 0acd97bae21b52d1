// The actions of the store's command-line tool. Each takes a command line (program, action word, class path, and
// value, file name or uuid), opens its own session, prints its outcome and returns a client result.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int get_action(int argc, char** argv);
int nget_action(int argc, char** argv);  // without a line end
int vget_action(int argc, char** argv);
int getlangvalue_action(int argc, char** argv);  // translated, unless the value was changed
int numinstances_action(int argc, char** argv);
int getinstancenr_action(int argc, char** argv);
int superclasses_action(int argc, char** argv);
int nodelist_action(int argc, char** argv);

// Each change is a transaction of its own.
int setparam_action(int argc, char** argv);
int setuserparam_action(int argc, char** argv);
int setusergroupparam_action(int argc, char** argv);
int setusergroupvalue_action(int argc, char** argv);
int setparamfromfile_action(int argc, char** argv);
int newinstance_action(int argc, char** argv);
int newuserinstance_action(int argc, char** argv);
int newusergroupinstance_action(int argc, char** argv);
int delinstance_action(int argc, char** argv);
int resetvalue(int layer, int argc, char** argv);  // 1 group, 2 user, 3 user-group, else local
int resetvalue_action(int argc, char** argv);
int resetgroupvalue_action(int argc, char** argv);
int resetuservalue_action(int argc, char** argv);
int resetusergroupvalue_action(int argc, char** argv);
int usercleanup_action(int argc, char** argv);
int usergroupcleanup_action(int argc, char** argv);

// These print the daemon's reply as it comes.
int list_action(int argc, char** argv);
int list_children_action(int argc, char** argv);
int vlist_action(int argc, char** argv);
int activevlist_action(int argc, char** argv);

#ifdef __cplusplus
}
#endif
