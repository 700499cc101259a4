﻿x
