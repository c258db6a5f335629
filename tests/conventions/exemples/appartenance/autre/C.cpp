// Outside every library folder: this source would be compiled into none.
